#include "classform/ClassMethods.h"
#include "classform/ClassSupport.h"
#include "classform/Constants.h"
#include "host/core/Constants.h"
#include "host/core/Failure.h"
#include "host/desktop/Desktop.h"
#include "host/desktop/Form.h"
#include "host/objects/BoxObject.h"
#include "host/objects/Event.h"
#include "host/objects/Object.h"

namespace quen::corvane {

namespace {

const VarName kDown = VarName::interned("btnIsDown");

// The raised picture: covering btnDown while visible, so hiding it shows the button pressed.
Object& raisedPicture(const Object& instance) {
    return beside(instance, "btnup");
}

// The user form that holds the instance, through its GetForm.
Form userForm(Object& instance) {
    Form f;
    // The form comes back through the pointer argument, not as the call's result.
    UIObject(instance).call("GetForm", {&f});
    return f;
}

// Sends the push on with the handle last, where classHandle looks for it. The parent's result is
// dropped, and a failure there reaches the caller.
Value passToParent(Call& call) {
    call.parent("OPushButton", {&call.event(0), classHandle(call)});
    return Value();
}

void installLatch(Object& latch) {
    latch.bind("OInit", [](Call& call) {
        Object& u = call.event(0).target();
        // A picture button's box is a button to the person: Tab stops at it, and Space and
        // Enter click it, so the keys take the road of the pointer's click through its class.
        if (auto* box = dynamic_cast<BoxObject*>(&u)) box->setActsAsButton(true);
        raisedPicture(u).setVisible(true);
        beside(u, "btnDown").setVisible(true);
        sv(call, u, kDown, Value(false));
        return Value();
    });
    // The first press latches the button down; the next releases it and fires the push.
    latch.bind("OMouseDown", [](Call& call) {
        Object& u = call.event(0).target();
        Value down(false);  // no stored flag counts as raised
        gv(call, u, kDown, down);
        bool wasDown = down.asLogical();
        raisedPicture(u).setVisible(wasDown);
        sv(call, u, kDown, Value(!wasDown));
        if (wasDown) call.desktop().pushButton(u);
        return Value();
    });
    latch.bind("OMouseMove", [](Call&) { return Value(); });
    // The root has no push handler: the instance's own push method is what answers.
    latch.bind("OPushButton", [](Call& call) {
        try {
            passToParent(call);
        } catch (const Failure&) {
        }
        return Value();
    });
}

// Pressed while the left button is held on it; the push fires on a release over it.
void installShadow(Object& shadow) {
    shadow.bind("OMouseDown", [](Call& call) {
        Object& u = call.event(0).target();
        raisedPicture(u).setVisible(false);
        sv(call, u, kDown, Value(true));
        return Value();
    });
    shadow.bind("OMouseEnter", [](Call& call) {
        auto& e = call.event<MouseEvent>(0);
        Object& u = e.target();
        Value down(false);
        gv(call, u, kDown, down);
        // The flag survives leaving the button, so dragging back with the left button held shows
        // it pressed again; a drag begun elsewhere finds it false.
        if (e.isLeftDown() && down.asLogical()) raisedPicture(u).setVisible(false);
        return Value();
    });
    shadow.bind("OMouseExit", [](Call& call) {
        auto& e = call.event<MouseEvent>(0);
        if (e.isLeftDown()) raisedPicture(e.target()).setVisible(true);
        return Value();
    });
    shadow.bind("OMouseUp", [](Call& call) {
        Object& u = call.event(0).target();
        Value down(false);
        gv(call, u, kDown, down);
        raisedPicture(u).setVisible(true);
        // Pressing here, dragging off and releasing leaves down true but hasMouse false, so there
        // is no push.
        bool push = down.asLogical() && call.desktop().hasMouse(u);
        // Cleared on both outcomes, or a later drag onto the button would show it pressed.
        sv(call, u, kDown, Value(false));
        if (push) call.desktop().pushButton(u);
        return Value();
    });
    shadow.bind("OPushButton", passToParent);
}

// The confirming handlers close nothing themselves: on Yes they pass the push up, and the class
// above decides what follows. Any answer but the exact caption Yes counts as a refusal.
void installCloseChain(Object& close, Object& cclose, Object& mega, Object& weird) {
    close.bind("OPushButton", [](Call& call) {
        userForm(call.event(0).target()).close();
        return Value();
    });
    cclose.bind("OPushButton", [](Call& call) {
        if (ask(call, "Close form", "Are you sure") == "Yes") return passToParent(call);
        stop(call, "Ok", "Stay open if you like");
        return Value();
    });
    mega.bind("OPushButton", [](Call& call) {
        if (ask(call, "Close form", " 1st level of checking from mega") == "Yes")
            return passToParent(call);
        stop(call, "Ok", "Mega says stay open if you like");
        return Value();
    });
    weird.bind("OPushButton", [](Call& call) {
        if (ask(call, "Close form", "Are you sure") == "Yes")
            stop(call, "Ok", " I am not going to call my inheritor, cos I am weird");
        else
            stop(call, "Ok", "This is my twin Inheritor you know");
        return Value();
    });
}

// Each instance remembers its own text, before any is stored an empty one.
void installSetVar(Object& setvar) {
    setvar.bind("OPushButton", [](Call& call) {
        Object& u = call.event(0).target();
        Value fred{std::string()};
        if (ask(call, "Set the Var", "set it") == "Yes") {
            // Read first so that the dialog starts from the stored text; what text holds
            // afterwards is stored back.
            gv(call, u, "fred", fred);
            std::string text = fred.asString();
            call.desktop().view("Please enter the string", text);
            sv(call, u, "fred", Value(text));
        } else {
            gv(call, u, "fred", fred);
            stop(call, "fred is", fred.asString());
        }
        return Value();
    });
}

void installMessageButtons(Object& message, Object& ok, Object& cancel) {
    // The action's number comes from the instance's own class, by virtual call.
    message.bind("OPushButton", [](Call& call) {
        Form f = userForm(call.event(0).target());
        // This handler is bound on BMessage, so the call goes through the handle of the instance's
        // own class: for Bok it yields 1000, and UserAction + 1000 is sent.
        int n = classHandle(call).call("TheMessage", {}).asInt();
        f.action(UserAction + n);
        return Value();
    });
    ok.bind("TheMessage", [](Call&) { return Value(OkButton); });
    cancel.bind("TheMessage", [](Call&) { return Value(CancelButton); });
}

}  // namespace

const std::vector<LeftToSubclasses>& methodsLeftToSubclasses() {
    static const std::vector<LeftToSubclasses> left{{"BMessage", "TheMessage", "push"}};
    return left;
}

// The page must hold every class named here: classObject fails on the first one absent, leaving
// the later ones unbound.
void installButtonClasses(Object& page) {
    installLatch(classObject(page, "BLatch"));
    installShadow(classObject(page, "BShadow"));
    installCloseChain(classObject(page, "Bclose"), classObject(page, "Bcclose"),
                      classObject(page, "Bmega"), classObject(page, "Bweirdclose"));
    installSetVar(classObject(page, "Bsetvar"));
    installMessageButtons(classObject(page, "BMessage"), classObject(page, "Bok"),
                          classObject(page, "BCancel"));
    classObject(page, "Tip").bind("OPushButton", [](Call& call) {
        stop(call, "Tip", "not in place yet");
        return Value();
    });
}

}  // namespace quen::corvane
