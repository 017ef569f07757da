#pragma once
// Arguments of a method call: a value, a variable passed by reference, an event record,
// or a handle (by value or by reference).
#include <string>
#include <variant>
#include <vector>

#include "host/Forward.h"
#include "host/Value.h"

namespace quen {

using StringArray = std::vector<std::string>;
using Arg = std::variant<Value, Value*, Event*, UIObject, UIObject*, Form*, StringArray*>;
using Args = std::vector<Arg>;

}  // namespace quen
