/*
 * Derives the tick from the field's text, so a release on text that matches neither check value
 * writes the checked one.
 */
#include "host/objects/CheckBoxField.h"

namespace quen {

void CheckBoxField::setCheckValues(std::string checked, std::string unchecked) {
    checked_ = std::move(checked);
    unchecked_ = std::move(unchecked);
}

void CheckBoxField::release() {
    editAsPerson(Value(ticked() ? unchecked_ : checked_));
}

void CheckBoxField::describeOwn(SnapshotWriter& out) const {
    FieldObject::describeOwn(out);
    out.flag("checked", ticked());
}

}  // namespace quen
