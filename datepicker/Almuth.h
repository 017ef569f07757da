#pragma once
// The date tool "DateTool": a calendar that a caller starts with StartDate and whose
// picked day it receives from its Wait().
#include "host/desktop/Module.h"

namespace quen {

ModuleDef almuthModule();

}  // namespace quen
