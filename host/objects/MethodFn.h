#pragma once
// A method bound to an object: the call gives it its holder, the run time and arguments.
#include <functional>

#include "host/core/Forward.h"
#include "host/core/Value.h"

namespace quen {

using MethodFn = std::function<Value(Call&)>;

}  // namespace quen
