#pragma once
// Arguments of a method call: a value, a variable passed by reference, an event record,
// a handle (by value or by reference), an array or a table cursor by reference.
#include <string>
#include <variant>
#include <vector>

#include "host/core/Forward.h"
#include "host/core/Value.h"

namespace quen {

using StringArray = std::vector<std::string>;
using Arg = std::variant<Value, Value*, Event*, UIObject, UIObject*, Form*, StringArray*, TCursor*>;
using Args = std::vector<Arg>;

}  // namespace quen
