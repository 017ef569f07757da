/*
 * Turns a kind, and for a field its display, into an object of the matching class, handed back as
 * a shared pointer to the base. Shared ownership is required, since Object::add stores such
 * pointers and editAsPerson calls shared_from_this. The result lies in no container until it is
 * added to one.
 */
#include "host/objects/BitmapObject.h"
#include "host/objects/BoxObject.h"
#include "host/objects/ButtonObject.h"
#include "host/objects/CheckBoxField.h"
#include "host/objects/DropDownField.h"
#include "host/objects/HeaderObject.h"
#include "host/objects/LineObject.h"
#include "host/objects/ListBoxField.h"
#include "host/objects/ListObject.h"
#include "host/objects/RecordObject.h"
#include "host/objects/TableFrame.h"
#include "host/objects/TextObject.h"

namespace quen {

namespace {

std::shared_ptr<Object> makeField(std::string name, FieldDisplay display) {
    switch (display) {
        case FieldDisplay::CheckBox:
            return std::make_shared<CheckBoxField>(std::move(name));
        case FieldDisplay::DropDown:
            return std::make_shared<DropDownField>(std::move(name));
        case FieldDisplay::ListBox:
            return std::make_shared<ListBoxField>(std::move(name));
        case FieldDisplay::Plain:
            // Leaves the switch for the ordinary field below, which also serves a display value
            // outside the enumeration.
            break;
    }
    return std::make_shared<FieldObject>(std::move(name));
}

}  // namespace

// The display matters for a field only and is ignored for other kinds. Forms and pages have no
// class of their own here, so they are plain objects told their kind.
std::shared_ptr<Object> makeObject(ObjectKind kind, std::string name, FieldDisplay display) {
    switch (kind) {
        case ObjectKind::Form:
        case ObjectKind::Page:
            return std::make_shared<Object>(kind, std::move(name));
        case ObjectKind::Box:
            return std::make_shared<BoxObject>(std::move(name));
        case ObjectKind::Text:
            return std::make_shared<TextObject>(std::move(name));
        case ObjectKind::Field:
            return makeField(std::move(name), display);
        case ObjectKind::Button:
            return std::make_shared<ButtonObject>(std::move(name));
        case ObjectKind::Bitmap:
            return std::make_shared<BitmapObject>(std::move(name));
        case ObjectKind::Line:
            return std::make_shared<LineObject>(std::move(name));
        case ObjectKind::List:
            return std::make_shared<ListObject>(std::move(name));
        case ObjectKind::TableFrame:
            return std::make_shared<TableFrame>(std::move(name));
        case ObjectKind::Record:
            return std::make_shared<RecordObject>(std::move(name));
        case ObjectKind::Header:
            return std::make_shared<HeaderObject>(std::move(name));
    }
    // Every named kind has returned by now. A value outside the enumeration gives a plain object
    // that carries it, and kindName shows it as "?".
    return std::make_shared<Object>(kind, std::move(name));
}

}  // namespace quen
