#include "host/objects/CheckBoxField.h"

#include <algorithm>
#include <iterator>

namespace quen {

void CheckBoxField::setCheckValues(std::string checked, std::string unchecked) {
    checked_ = std::move(checked);
    unchecked_ = std::move(unchecked);
    changed();
}

void CheckBoxField::release() {
    editAsPerson(Value(ticked() ? unchecked_ : checked_));
}

bool CheckBoxField::handleKey(std::string_view key) {
    // The keys that would edit a text are used up editing nothing; the others, Escape and
    // Ctrl+Delete among them, go on to the containers.
    static constexpr std::string_view kEditing[] = {
        "Backspace", "Delete", "CtrlX", "CtrlV", "CtrlZ", "CtrlY", "CtrlShiftZ", "CtrlBackspace"};
    return std::find(std::begin(kEditing), std::end(kEditing), key) != std::end(kEditing);
}

void CheckBoxField::typeText(const std::string& text) {
    for (char c : text)
        if (c == ' ' && form() && !form()->closed()) release();
}

void CheckBoxField::describeOwn(SnapshotWriter& out) const {
    FieldObject::describeOwn(out);
    out.flag("checked", ticked());
}

}  // namespace quen
