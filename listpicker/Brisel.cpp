#include "listpicker/Brisel.h"

#include "host/core/Constants.h"
#include "host/desktop/Desktop.h"
#include "host/desktop/Form.h"
#include "host/desktop/OpenForm.h"
#include "host/objects/Event.h"
#include "host/objects/ListObject.h"
#include "host/objects/Object.h"

namespace quen {

namespace {

// Opening never shows the form: callers fill the list first and then call ShowAtMouse.
Value open(Call& call) {
    if (call.event(0).isPreFilter()) return Value();
    Form self;
    self.attach(call);
    self.hide();
    call.desktop().sleep();
    return Value();
}

// Puts the window's top-left corner at the pointer, keeping its size, and shows it. Unlike
// the date tool it is not pulled back where it would cross the application window's edge.
Value showAtMouse(Call& call) {
    Form self;
    self.attach(call);
    Rect r = self.getPosition();
    Point mouse = call.desktop().mouse();
    self.setPosition({mouse.x, mouse.y, r.w, r.h});
    self.show();
    return Value();
}

// The press has already picked the item under the pointer into ListField; the release ends
// the caller's wait with it, also when the same item was picked before.
Value listMouseUp(Call& call) {
    Form self;
    self.attach(call);
    self.formReturn(call.self().container()->value());
    return Value();
}

// Enter picks the list's current item, as a release over it does; the arrows, PageUp,
// PageDown, Home and End have moved it already, as the list field's own keys. With no item
// it hands back the field's value, as a release where no item lies does.
Value formKeyPhysical(Call& call) {
    auto& e = call.event<KeyEvent>(0);
    if (e.key() != "Enter") return Value();
    e.setErrorCode(UserError + 1);
    Object& field = call.form().root().child("Page").child("ListField");
    const ListObject& list = field.child("List").as<ListObject>();
    Form self;
    self.attach(call);
    self.formReturn(list.selection() >= 1 ? Value(list.listValue()) : field.value());
    return Value();
}

void install(OpenForm& form) {
    // Where its caller showed it, it stays, also when the application window shrinks.
    form.setKeepsPlace(true);
    Object& root = form.root();
    root.bind("open", open);
    root.bind("ShowAtMouse", showAtMouse);
    root.bind("keyPhysical", formKeyPhysical);
    root.child("Page").child("ListField").child("List").bind("mouseUp", listMouseUp);
}

}  // namespace

ModuleDef briselModule() {
    return {"Brisel", false, install};
}

}  // namespace quen
