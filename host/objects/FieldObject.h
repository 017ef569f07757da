#pragma once
// A field: a value a person edits. The focus arrives with a press; the first typing after it
// replaces the whole value, later typing appends, Backspace takes the last character. The
// right button offers the host's own Copy and Paste. Check boxes, drop-downs and list boxes
// are fields shown another way (CheckBoxField, DropDownField, ListBoxField).
#include <string>

#include "host/objects/Object.h"

namespace quen {

class ListObject;

class FieldObject : public Object {
  public:
    static constexpr const char* kWhat = "a field";
    explicit FieldObject(std::string name);

    virtual FieldDisplay display() const { return FieldDisplay::Plain; }
    // The field's binding: the table column a field inside a table frame's record shows
    // ("" when unbound), and the table, for fields that name their own.
    const std::string& tableName() const { return tableName_; }
    const std::string& fieldName() const { return fieldName_; }
    void setBinding(std::string table, std::string field);

    void press(Point p) override;
    void rightRelease() override;
    bool handleKey(std::string_view key) override;
    void typeText(const std::string& text) override;
    void focusArrived() override { typed_ = false; }
    void itemPicked(const std::string& item) override;

  protected:
    void describeOwn(SnapshotWriter& out) const override;
    ListObject* lastList() const;  // the last list among the children, null if none

  private:
    std::string tableName_;
    std::string fieldName_;
    bool typed_ = false;  // typed into since the focus arrived
};

}  // namespace quen
