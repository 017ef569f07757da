#pragma once
// A small form with methods of its own: the example the README and the page start with.
#include "host/desktop/Module.h"

namespace quen {

ModuleDef exampleModule();

}  // namespace quen
