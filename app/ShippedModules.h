#pragma once
// Every module that ships with the system, and where the Quen directory lies.
#include <filesystem>

#include "host/core/Forward.h"

namespace quen {

void registerShippedModules(Desktop& desktop);
// The Quen directory the build made (QUEN_DIR in the environment overrides it).
std::filesystem::path defaultQuenDir();

}  // namespace quen
