#pragma once
// A field shown as a list box: its list shows under it, and the keys Down, Up, PageDown,
// PageUp, Home and End pick from the list, clamped at its ends; a typed letter picks the next
// item beginning with it; the wheel scrolls it. Inside a table frame the keys are the
// frame's, to move between records. Typing never edits its value as text.
#include "host/objects/FieldObject.h"

namespace quen {

class ListBoxField : public FieldObject {
  public:
    static constexpr const char* kWhat = "a list box field";
    using FieldObject::FieldObject;

    FieldDisplay display() const override { return FieldDisplay::ListBox; }
    ListObject* list() const;  // the first list among the children, null if none

    bool handleKey(std::string_view key) override;
    void typeText(const std::string& text) override;
    bool wheel(int rows) override;
};

}  // namespace quen
