#include "example/ExampleModule.h"

#include "host/desktop/Desktop.h"
#include "host/desktop/OpenForm.h"
#include "host/objects/Event.h"
#include "host/objects/Object.h"

namespace quen {

namespace {

void install(OpenForm& form) {
    Object& page = form.root().child("Page");
    page.find("Ask")->bind("pushButton", [](Call& call) {
        Desktop& d = call.desktop();
        Object& answer = *call.form().root().find("answer");
        std::string reply = d.dialog(DialogKind::Question, "Example", "Do you like it?");
        answer.setValue(Value(reply));
        if (reply == "Yes") d.setStatus("You said Yes");
        return Value();
    });
    page.find("name")->bind("newValue", [](Call& call) {
        Object& greeting = *call.form().root().find("greeting");
        greeting.setValue(Value("Hello, " + call.self().text()));
        return Value();
    });
    // A custom method on the page, found from the button inside the box by climbing.
    page.bind("Describe", [](Call& call) {
        return Value("agree is " + call.form().root().find("agree")->text());
    });
    page.find("Show")->bind("pushButton", [](Call& call) {
        Value text = call.direct("Describe", {});
        call.desktop().dialog(DialogKind::Info, "Example", text.asString());
        return Value();
    });
}

}  // namespace

ModuleDef exampleModule() {
    return {"Example", false, install};
}

}  // namespace quen
