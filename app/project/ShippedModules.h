#pragma once
// Every module that ships with the system.
#include "app/project/Resources.h"
#include "host/core/Forward.h"

namespace quen {

// Adds them to the desktop and sets the alias Quen to the default Quen directory.
void registerShippedModules(Desktop& desktop);

}  // namespace quen
