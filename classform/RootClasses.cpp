#include "classform/ClassMethods.h"
#include "classform/ClassSupport.h"
#include "host/core/Constants.h"
#include "host/core/Failure.h"
#include "host/desktop/Desktop.h"
#include "host/objects/Event.h"
#include "host/objects/Object.h"

namespace quen::corvane {

namespace {

Value nothing(Call&) {
    return Value();
}

// A right-button release refused: the host skips its default processing, its menu included.
Value refuseRightRelease(Call& call) {
    call.event<MouseEvent>(0).setErrorCode(UserError + 1);
    return Value();
}

// The container of a Toggle instance, which must hold a value.
Object& toggleField(const Event& e) {
    Object* c = e.target().container();
    if (!c || c->kind() != ObjectKind::Field)
        fail("the Toggle " + e.target().path() + " lies in no field to hold its value");
    return *c;
}

void installBlank(Object& blank) {
    for (const char* name :
         {"OTimer", "ODepart", "OMouseClick", "OMouseDouble", "OMouseRightDouble",
          "OMouseRightDown", "OMouseEnter", "OMouseExit", "OMouseMove", "OMouseUp", "ONewValue"})
        blank.bind(name, nothing);
    blank.bind("OMouseRightUp", refuseRightRelease);

    // True when U is in edit mode, or the user agreed and U was sent DataBeginEdit.
    blank.bind("WarnNotEdit", [](Call& call) {
        Object& u = call.object(0).get();
        if (u.isEdit()) return Value(true);
        if (displayMessage(call, "peNotInEditMode", false, 0) != "Yes") return Value(false);
        call.desktop().action(u, DataBeginEdit);
        return Value(true);
    });
    // True when the user agreed and U's record changes were cancelled.
    blank.bind("WarnKeyViol", [](Call& call) {
        Object& u = call.object(0).get();
        if (displayMessage(call, "peKeyViol", false, 0) != "Yes") return Value(false);
        call.desktop().action(u, DataCancelRecord);
        return Value(true);
    });
    blank.bind("CheckDeleteRec", [](Call& call) {
        return Value(displayMessage(call, "CheckDel", false, 0) == "Yes");
    });
}

void installToggle(Object& toggle) {
    toggle.bind("OInit", [](Call& call) {
        toggleField(call.event(0)).setValue(Value("Y"));
        return Value();
    });
    toggle.bind("OPushButton", [](Call& call) {
        Object& field = toggleField(call.event(0));
        field.setValue(Value(field.text() == "N" ? "N" : "Y"));
        return Value();
    });
}

// TH shows its HideBox exactly while the pointer is over the instance.
void installTH(Object& th) {
    auto showHideBox = [](bool shown) {
        return [shown](Call& call) {
            inside(call.event(0).target(), "HideBox").setVisible(shown);
            return Value();
        };
    };
    th.bind("OInit", showHideBox(false));
    th.bind("OMouseEnter", showHideBox(true));
    th.bind("OMouseExit", showHideBox(false));
}

}  // namespace

void installRootClasses(Object& page) {
    installBlank(classObject(page, "Blank"));
    installToggle(classObject(page, "Toggle"));
    installTH(classObject(page, "TH"));
}

}  // namespace quen::corvane
