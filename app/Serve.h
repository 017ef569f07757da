#pragma once
// quen serve [MODULE] [--port N] [--alias NAME=DIR] [--host H]: opens MODULE on a desktop,
// serves it to the browser and runs the desktop until SIGINT or SIGTERM.
#include <functional>
#include <string>
#include <vector>

#include "host/core/Forward.h"

namespace quen {

// setupDesktop registers the modules and aliases before the command line's own aliases
// apply. Returns the exit status.
int runServe(const std::vector<std::string>& args,
             const std::function<void(Desktop&)>& setupDesktop);

}  // namespace quen
