#pragma once
// The objects that Tab stops at, in design order.
#include <vector>

#include "host/core/Forward.h"

namespace quen {

// The fields, buttons and lists inside within (the fields of a table frame's record among
// them), in design order. Nothing hidden or disabled, nor anything inside a hidden or
// disabled container; a field's own parts (the list of a list-box field) are not stops of
// their own.
std::vector<Object*> tabStops(Object& within);

}  // namespace quen
