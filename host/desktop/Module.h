#pragma once
// A module the desktop can open by name: a form (with its design file) or a library.
#include <functional>
#include <string>

#include "host/core/Forward.h"

namespace quen {

struct ModuleDef {
    std::string name;      // "Corvane"; opened as ":Quen:Corvane" or "Corvane"
    bool library = false;  // a library has no design and no window
    // Binds the module's methods and makes its form state; runs after the design loads
    // and before the form opens.
    std::function<void(OpenForm&)> install;
};

}  // namespace quen
