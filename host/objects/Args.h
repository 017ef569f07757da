#pragma once
// Arguments of a method call: a value, a variable passed by reference, an event record,
// a handle (by value or by reference), an array or a table cursor by reference.
#include <boost/container/small_vector.hpp>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "host/core/Forward.h"
#include "host/core/Value.h"

namespace quen {

using StringArray = std::vector<std::string>;
using Arg = std::variant<Value, Value*, Event*, UIObject, UIObject*, Form*, StringArray*, TCursor*>;
// Laid out by the caller, on its stack up to four: a call allocates nothing for them. Those
// that pass them on and the method see them as a span over the caller's.
using Args = boost::container::small_vector<Arg, 4>;
using ArgSpan = std::span<Arg>;

}  // namespace quen
