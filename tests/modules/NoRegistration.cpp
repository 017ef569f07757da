// A module library that tells its interface but has nothing to register.
#include "host/desktop/ModuleEntry.h"

extern "C" int quen_module_interface() {
    return quen::kModuleInterface;
}
