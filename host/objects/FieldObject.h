#pragma once
// A field: a value a person edits as text, with a caret and a selection counted in whole
// characters (UTF-8 code points, a combining mark kept with its base). The focus arriving
// selects the whole text, so typing replaces it; every edit is committed as the value at
// once, and Escape puts back the value the field had when the focus arrived. A press in the
// text places the caret, a drag selects, a double press selects a word; CtrlC, CtrlX and
// CtrlV copy, cut and paste the selection through the host's clipboard. CtrlLeft and
// CtrlRight move by word (with Shift they select), CtrlBackspace and CtrlDelete delete to
// the word's edge (inside a table frame CtrlDelete is the frame's, deleting the record), and
// CtrlZ undoes the edits made since the focus arrived, one at a time, CtrlY or CtrlShiftZ
// redoing them; a run of typing is one edit. The right button
// offers the host's own Copy and Paste. Check boxes, drop-downs and list boxes
// are fields shown another way (CheckBoxField, DropDownField, ListBoxField).
#include <cstdint>
#include <string>
#include <vector>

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

    // The caret and the other end of the selection, in characters from the start; the whole
    // text is selected when the value changed since the last edit.
    std::int64_t caret() const;
    std::int64_t anchor() const;

    // The text's length in code points, as the caret counts.
    std::int64_t length() const;
    // The selected text, "" when nothing is.
    std::string selectedText() const;

    void press(Point p) override;
    void pointAtText(TextGesture gesture, std::int64_t at) override;
    // Copy and Paste.
    void offerMenu(Point p, ContextMenu& menu) override;
    bool handleKey(std::string_view key) override;
    void typeText(const std::string& text) override;
    void focusArrived() override;
    void itemPicked(const std::string& item) override;

  protected:
    void describeOwn(SnapshotWriter& out) const override;
    // True for a field in a table frame's record, whose frame answers some keys first.
    bool insideTableFrame() const;
    ListObject* lastList() const;  // the last list among the children, null if none

  private:
    // The text being edited with its caret and the selection's other end, as undo keeps it.
    struct EditState {
        std::string text;
        std::size_t caret = 0;
        std::size_t anchor = 0;
        friend bool operator==(const EditState&, const EditState&) = default;
    };
    // Marks the field changed, as it goes, when the text edited, the caret or the selection
    // moved while it stood: the focused field shows them.
    class EditWatch {
      public:
        explicit EditWatch(FieldObject& field)
            : field_(field), before_{field.edited_, field.caret_, field.anchor_} {}
        ~EditWatch() {
            if (before_ != EditState{field_.edited_, field_.caret_, field_.anchor_})
                field_.changed();
        }
        EditWatch(const EditWatch&) = delete;
        EditWatch& operator=(const EditWatch&) = delete;

      private:
        FieldObject& field_;
        EditState before_;
    };

    // Puts text in place of the selection and commits it; the caret ends after it. Typing
    // that goes on where the last typing ended joins its edit for undo.
    void replaceSelection(std::string_view text, bool typing = false);
    // Commits state's text, as a person's edit, and puts its caret and selection back.
    void restore(const EditState& state);
    // Moves an edit from one history to the other and restores it: CtrlZ from undo_ to
    // redo_, CtrlY the other way. Nothing to move, nothing happens.
    void step(std::vector<EditState>& from, std::vector<EditState>& to);
    // The character boundary where a word move from `at` ends: the start of the word before
    // it, or the start of the next word after it.
    std::size_t wordEdge(std::size_t at, bool forward) const;
    // A value changed between edits (another record, a method) is taken up as if the focus
    // arrived with it.
    void catchUpEdit();
    void moveCaret(std::size_t to, bool extend);
    // The byte offset of the character boundary at or before code point `at`.
    std::size_t boundaryAt(std::int64_t at) const;
    void selectWordAt(std::size_t at);

    std::string tableName_;
    std::string fieldName_;
    std::string edited_;           // the text that caret_ and anchor_ lie in
    std::size_t caret_ = 0;        // byte offsets on character boundaries; the selection runs
    std::size_t anchor_ = 0;       // between them
    std::string arrived_;          // the value when the focus arrived
    std::vector<EditState> undo_;  // the states before each edit since the focus arrived
    std::vector<EditState> redo_;  // the states undone since the last edit
    bool typing_ = false;          // the last edit was typing that ended at the caret
};

}  // namespace quen
