#pragma once
// The demonstration form "quenexample": every family of classes at work on the sample
// table TABTEXT. Its objects are in data/designs/Pravel.json.
#include "host/desktop/Module.h"

namespace quen {

ModuleDef pravelModule();

}  // namespace quen
