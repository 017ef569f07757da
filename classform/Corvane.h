#pragma once
// The class form module: opened as ":Quen:Corvane", titled "Corvane". Its page holds the
// class tree; its form level holds the registry, the dispatchers and the start-up.
#include "host/core/Forward.h"
#include "host/desktop/Module.h"

namespace quen {

ModuleDef corvaneModule();

}  // namespace quen
