#pragma once
// One argument of a method call: a value, a variable passed by reference, an event record,
// a handle (by value, by reference, or by a reference that the method may read but not
// change), an array or a table cursor by reference.
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "host/core/Forward.h"
#include "host/core/Value.h"

namespace quen {

using StringArray = std::vector<std::string>;
// The kinds that need no destruction come first: the end of a call's arguments then costs one
// compare for each, as most are pointers.
using Arg = std::variant<Value*, Event*, UIObject*, const UIObject*, Form*, StringArray*, TCursor*,
                         Value, UIObject>;
// What a method and those that pass the arguments on see: a span over the caller's.
using ArgSpan = std::span<Arg>;

}  // namespace quen
