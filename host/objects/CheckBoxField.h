#pragma once
// A field shown as a check box: a release over it, or a typed space while it has the focus,
// ticks or clears it, writing the checked or unchecked value; it takes no other typing and
// no editing keys. Its parts (a label, a box) belong to it and are never hit on their own.
#include <string>

#include "host/objects/FieldObject.h"

namespace quen {

class CheckBoxField : public FieldObject {
  public:
    static constexpr const char* kWhat = "a check box";
    using FieldObject::FieldObject;

    FieldDisplay display() const override { return FieldDisplay::CheckBox; }
    const std::string& checkedValue() const { return checked_; }
    const std::string& uncheckedValue() const { return unchecked_; }
    void setCheckValues(std::string checked, std::string unchecked);
    bool ticked() const { return text() == checked_; }

    void release() override;
    bool handleKey(std::string_view key) override;
    void typeText(const std::string& text) override;

  protected:
    void describeOwn(SnapshotWriter& out) const override;
    bool ownsParts() const override { return true; }

  private:
    std::string checked_ = "Y";
    std::string unchecked_ = "N";
};

}  // namespace quen
