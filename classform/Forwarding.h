#pragma once
// The forwarding layer of a user form: it attaches to the class form (opening it when it is
// not open yet), hands the events of its objects to the class form's dispatchers and
// answers GetForm, so that instances named _<Class>_<Name> behave as their classes.
//
// A design-only user form gets it by naming its class form at the top level of its design,
// "classForm": ":Quen:Corvane". A user form with C++ methods of its own calls
// installForwarding at the end of its install instead (not both).
#include <string>

#include "host/core/Forward.h"

namespace quen {

inline constexpr const char* kClassFormKey = "classForm";

// Binds the forwarding methods on form: form-level event methods that forward in their
// pre-filter phase, the page-level action, open/action/error on each table frame instance,
// and GetForm. Event methods the form already has run after the forwarding.
void installForwarding(OpenForm& form, std::string classFormModule = ":Quen:Corvane");
// Installs the forwarding on every form whose design holds the "classForm" key.
void addClassFormHook(Desktop& desktop);

}  // namespace quen
