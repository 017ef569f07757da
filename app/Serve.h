#pragma once
// quen serve: opens a module on a desktop, serves it to the browser and runs the desktop
// until SIGINT or SIGTERM.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "host/core/Forward.h"

namespace quen {

struct ServeOptions {
    std::string module;  // empty: the demonstration form
    std::string host = "127.0.0.1";
    int port = 0;  // 0: a free port
    std::vector<std::pair<std::string, std::string>> aliases;
};

// setupDesktop registers the modules and aliases before the options' own aliases apply.
// Returns the exit status.
int runServe(const ServeOptions& options, const std::function<void(Desktop&)>& setupDesktop);

}  // namespace quen
