#pragma once
// Loads a module library (host/desktop/ModuleEntry.h) and lets it add its modules.
#include <filesystem>

#include "host/core/Forward.h"

namespace quen {

// Fails naming the library when it cannot be loaded, lacks an entry point or was built for
// another module interface. A loaded library stays loaded for the life of the program.
void loadModuleLibrary(Desktop& desktop, const std::filesystem::path& file);

}  // namespace quen
