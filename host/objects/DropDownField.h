#pragma once
// A field shown as a drop-down: a release over it pops up its list's items as a menu, with the
// item that is the field's value highlighted, and the picked item becomes the list's current
// item and the field's value.
#include "host/objects/FieldObject.h"

namespace quen {

class DropDownField : public FieldObject {
  public:
    static constexpr const char* kWhat = "a drop-down field";
    using FieldObject::FieldObject;

    FieldDisplay display() const override { return FieldDisplay::DropDown; }
    void release() override;
};

}  // namespace quen
