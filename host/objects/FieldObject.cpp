#include "host/objects/FieldObject.h"

#include "host/core/Limits.h"
#include "host/core/Text.h"
#include "host/objects/ListObject.h"

namespace quen {

namespace {

const char* displayName(FieldDisplay d) {
    switch (d) {
        case FieldDisplay::Plain:
            return "plain";
        case FieldDisplay::CheckBox:
            return "checkbox";
        case FieldDisplay::DropDown:
            return "dropdown";
        case FieldDisplay::ListBox:
            return "list";
    }
    return "plain";
}

}  // namespace

FieldObject::FieldObject(std::string name) : Object(ObjectKind::Field, std::move(name)) {
    setColor(White);
}

void FieldObject::setBinding(std::string table, std::string field) {
    tableName_ = std::move(table);
    fieldName_ = std::move(field);
}

void FieldObject::press(Point) {
    if (ObjectHost* h = host()) h->moveTo(*this);
}

void FieldObject::rightRelease() {
    ObjectHost* h = host();
    if (!h) return;
    auto keep = shared_from_this();
    std::string choice = h->popupMenu({"Copy", "Paste"});
    if (choice == "Copy") h->setClipboard(text());
    if (choice == "Paste" && form() && !form()->closed()) editAsPerson(Value(h->clipboard()));
}

bool FieldObject::handleKey(std::string_view key) {
    if (key != "Backspace") return false;
    std::string v = text();
    if (!v.empty()) v.pop_back();
    typed_ = true;
    editAsPerson(Value(v));
    return true;
}

void FieldObject::typeText(const std::string& typed) {
    std::string v = typed_ ? text() + typed : typed;
    // Typing stops at the field's limit, as a text box's does.
    v = textPrefix(v, kMaxFieldText, kMaxFieldText);
    typed_ = true;
    editAsPerson(Value(v));
}

void FieldObject::itemPicked(const std::string& item) {
    editAsPerson(Value(item));
}

ListObject* FieldObject::lastList() const {
    ListObject* list = nullptr;
    for (const auto& c : children())
        if (auto* l = dynamic_cast<ListObject*>(c.get())) list = l;
    return list;
}

void FieldObject::describeOwn(SnapshotWriter& out) const {
    out.text("text", text());
    out.text("display", displayName(display()));
}

}  // namespace quen
