#pragma once
// The form-level variables of the class form.
#include "classform/ClassIndex.h"
#include "classform/Registry.h"
#include "host/core/Value.h"
#include "host/desktop/Form.h"
#include "host/desktop/OpenForm.h"

namespace quen::corvane {

struct CorvaneState : FormState {
    explicit CorvaneState(Desktop& desktop) : registry(desktop, classes) {}

    ClassIndex classes;
    Registry registry;
    // Unassigned until the form's own open has run once.
    Value FirstTime;
    // The tool library, opened at start-up, for message dialogs.
    Library Tesmid;
};

}  // namespace quen::corvane
