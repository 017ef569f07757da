#pragma once
// quen serve: the desktop on the steady clock, served to the browser on loopback.
#include <functional>
#include <string>
#include <vector>

#include "host/Forward.h"

namespace quen {

// Parses [MODULE] [--port N] [--host H] [--alias NAME=DIR], runs until interrupted;
// returns the exit status. setupDesktop registers the modules and the Quen alias.
int runServe(const std::vector<std::string>& args,
             const std::function<void(Desktop&)>& setupDesktop);

}  // namespace quen
