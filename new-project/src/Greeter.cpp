// The C++ methods of the Greeter form: its Greet button greets the name typed above it.
#include "host/core/Value.h"
#include "host/desktop/Method.h"
#include "host/desktop/ModuleEntry.h"
#include "host/desktop/OpenForm.h"
#include "host/objects/Object.h"

namespace {

void installGreeter(quen::OpenForm& form) {
    form.root().child("Page").child("Greet").bind("pushButton", [](quen::Call& call) {
        quen::Object& root = call.form().root();
        std::string name = root.child("Page").child("name").text();
        root.child("Page")
            .child("greeting")
            .setValue(quen::Value(name.empty() ? std::string("Who are you?") : "Hello, " + name));
        if (!name.empty()) call.desktop().setStatus("greeted " + name);
        return quen::Value();
    });
}

void registerModules(quen::Desktop& desktop) {
    desktop.addModule({"Greeter", false, installGreeter});
}

}  // namespace

QUEN_MODULE_LIBRARY(registerModules)
