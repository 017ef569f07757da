#pragma once
// The objects that Tab stops at, in design order or the Tab order their containers give.
#include <vector>

#include "host/core/Forward.h"

namespace quen {

// The fields, buttons and lists inside within (the fields of a table frame's record among
// them), and the boxes made buttons, in design order. Nothing hidden or disabled, nor anything
// inside a hidden or disabled container; a container with a Tab order of its own gives the children
// it names first, in that order, then the others in design order; a field's own parts (the list of
// a list-box field) are not stops of their own.
std::vector<Object*> tabStops(Object& within);

}  // namespace quen
