#pragma once
// The list tool "Select an item": a list that callers fill, show at the pointer with
// ShowAtMouse and wait on; a left-button release over the list hands the picked item back.
// It hides itself as it opens and is hidden, never closed, between uses.
#include "host/desktop/Module.h"

namespace quen {

ModuleDef briselModule();

}  // namespace quen
