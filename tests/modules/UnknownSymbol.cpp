// A module library that calls into a run time other than this one.
#include "host/desktop/ModuleEntry.h"

namespace quen {
void functionNoRunTimeHas(Desktop& desktop);
}

namespace {
void registerModules(quen::Desktop& desktop) {
    quen::functionNoRunTimeHas(desktop);
}
}  // namespace

QUEN_MODULE_LIBRARY(registerModules)
