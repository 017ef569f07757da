#include "host/objects/CheckBoxField.h"

#include <nlohmann/json.hpp>

namespace quen {

void CheckBoxField::setCheckValues(std::string checked, std::string unchecked) {
    checked_ = std::move(checked);
    unchecked_ = std::move(unchecked);
}

void CheckBoxField::release() {
    editAsPerson(Value(ticked() ? unchecked_ : checked_));
}

void CheckBoxField::describeOwn(nlohmann::json& out) const {
    FieldObject::describeOwn(out);
    out["checked"] = ticked();
}

}  // namespace quen
