/*
 * Sets up the class form: finds its page, indexes the class objects there, gives the form its
 * state, then binds the form-level procedures and dispatchers and the class methods.
 */
#include "classform/Corvane.h"

#include "classform/ClassMethods.h"
#include "classform/CorvaneState.h"
#include "classform/Dispatchers.h"
#include "classform/Procedures.h"
#include "host/core/Failure.h"
#include "host/desktop/OpenForm.h"
#include "host/objects/Object.h"

namespace quen {

namespace {

Object& classPage(OpenForm& form) {
    for (const auto& c : form.root().children())
        if (c->kind() == ObjectKind::Page) return *c;
    fail("the class form's design has no page");
}

void install(OpenForm& form) {
    using namespace corvane;
    Object& page = classPage(form);
    auto state = std::make_unique<CorvaneState>(form.desktop());
    state->classes.build(page);
    // Must come before bindDispatchers, which takes a reference to the state from the form for its
    // methods to keep.
    form.setState(std::move(state));
    bindProcedures(form);
    bindDispatchers(form);
    bindStartUp(form);
    installRootClasses(page);
    installButtonClasses(page);
    installRecordClasses(page);
    installDropDownClasses(page);
}

}  // namespace

ModuleDef corvaneModule() {
    return {"Corvane", false, install};
}

}  // namespace quen
