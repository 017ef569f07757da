#include "demo/Pravel.h"

#include "classform/Forwarding.h"
#include "host/core/Failure.h"
#include "host/desktop/Desktop.h"
#include "host/desktop/OpenForm.h"
#include "host/objects/Object.h"

namespace quen {

namespace {

// The two picture buttons that answer a push on the form itself as well: the class has
// handled the push (the forwarding runs in the form's pre-filter phase) when this runs.
constexpr const char* kRespondingButtons[] = {"_BLatch_myclose¬67", "_Bshadow_1¬66"};

void install(OpenForm& form) {
    Object& page = form.root().child("Page");
    for (const char* name : kRespondingButtons) {
        Object* button = page.find(name);
        if (!button) fail("the form \"" + form.title() + "\" lacks its button " + name);
        button->bind("pushButton", [](Call& call) {
            call.desktop().dialog(DialogKind::Stop, "This is the", "button on the form responding");
            return Value();
        });
    }
    // Everything else the form does comes from the classes of its instances.
    installForwarding(form);
}

}  // namespace

ModuleDef pravelModule() {
    return {"Pravel", false, install};
}

}  // namespace quen
