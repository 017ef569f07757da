#include "example/ExampleModule.h"

#include "host/core/Failure.h"
#include "host/core/Quoted.h"
#include "host/desktop/Desktop.h"
#include "host/desktop/OpenForm.h"
#include "host/objects/Event.h"
#include "host/objects/Object.h"

namespace quen {

namespace {

// An object that the module's methods need: a design without it is a fault of the design.
Object& needed(Object& in, const char* name) {
    if (Object* o = in.find(name)) return *o;
    fail("the design of the form " + inQuotes(in.root().name()) + " has no object named " +
         inQuotes(name) + ", which the Example module needs");
}

void install(OpenForm& form) {
    Object& page = form.root().child("Page");
    needed(page, "Ask").bind("pushButton", [](Call& call) {
        Desktop& d = call.desktop();
        Object& answer = needed(call.form().root(), "answer");
        std::string reply = d.dialog(DialogKind::Question, "Example", "Do you like it?");
        answer.setValue(Value(reply));
        if (reply == "Yes") d.setStatus("You said Yes");
        return Value();
    });
    needed(page, "name").bind("newValue", [](Call& call) {
        Object& greeting = needed(call.form().root(), "greeting");
        greeting.setValue(Value("Hello, " + call.self().text()));
        return Value();
    });
    // A custom method on the page, found from the button inside the box by climbing.
    page.bind("Describe", [](Call& call) {
        return Value("agree is " + needed(call.form().root(), "agree").text());
    });
    needed(page, "Show").bind("pushButton", [](Call& call) {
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
