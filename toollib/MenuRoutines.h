#pragma once
// ReturnMenu: a fixed two-item pop-up menu.
#include "host/core/Forward.h"

namespace quen {

// ReturnMenu() returns "Hello" or "There", or the empty text when the menu is dismissed.
void bindMenuRoutines(Object& library);

}  // namespace quen
