/*
 * Runs the editing of a field's text. The edit works on edited_, a copy of the text, with caret_
 * and anchor_ as byte offsets into it, while callers give and get positions in code points.
 * Gestures, keys and typing first call catchUpEdit, so that a value written meanwhile restarts the
 * edit. Changes then go through replaceSelection to editAsPerson, and edited_ is read back
 * afterwards, since the value may have come out different. Undo and redo are two stacks of whole
 * edit states.
 */
#include "host/objects/FieldObject.h"

#include <algorithm>
#include <cctype>

#include "host/core/Characters.h"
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

// A double press selects a run of one class: a word, the space between words, or signs.
enum class CharClass { Space, Word, Sign };

CharClass classOf(char32_t c) {
    if (c == ' ' || c == '\t' || c == 0xA0 || (c >= 0x2000 && c <= 0x200B) || c == 0x3000)
        return CharClass::Space;
    // std::isalnum is defined only for unsigned char values and EOF, so it is asked about ASCII
    // alone. The underscore joins words: a double press in foo_bar selects all of it.
    if (c < 0x80)
        return std::isalnum(static_cast<int>(c)) || c == '_' ? CharClass::Word : CharClass::Sign;
    // Latin-1 signs, general punctuation and the CJK marks; letters of every script,
    // and the symbols and emoji, make words.
    bool sign = (c >= 0xA1 && c <= 0xBF && c != 0xAA && c != 0xB5 && c != 0xBA) || c == 0xD7 ||
                c == 0xF7 || (c >= 0x2010 && c <= 0x205E) || (c >= 0x3001 && c <= 0x3003);
    return sign ? CharClass::Sign : CharClass::Word;
}

}  // namespace

FieldObject::FieldObject(std::string name) : Object(ObjectKind::Field, std::move(name)) {
    setColor(White);
}

void FieldObject::setBinding(std::string table, std::string field) {
    tableName_ = std::move(table);
    fieldName_ = std::move(field);
    // A table frame shows a bound field's column on each of its rows.
    changed();
}

// Only asks for the focus; placing the caret is left to pointAtText, which ignores a field that
// does not have it.
void FieldObject::press(Point) {
    if (ObjectHost* h = host()) h->moveTo(*this);
}

void FieldObject::pointAtText(TextGesture gesture, std::int64_t at) {
    ObjectHost* h = host();
    if (display() != FieldDisplay::Plain || !h || h->focus() != this) return;
    EditWatch watch(*this);
    catchUpEdit();
    const std::size_t to = boundaryAt(at);
    switch (gesture) {
        case TextGesture::Press:
            moveCaret(to, false);
            break;
        case TextGesture::Extend:
            moveCaret(to, true);
            break;
        case TextGesture::DoublePress:
            selectWordAt(to);
            break;
    }
}

// Adds up the code points of whole characters and stops before the one that would pass `at`, so
// the result never splits a character. If the first character has two code points, 1 gives offset
// 0 and 2 gives the offset after it. A negative position gives 0, one past the end the size.
std::size_t FieldObject::boundaryAt(std::int64_t at) const {
    std::size_t i = 0;
    for (std::int64_t counted = 0; i < edited_.size();) {
        std::size_t next = nextCharacter(edited_, i);
        counted += codePointCount(std::string_view(edited_).substr(i), next - i);
        if (counted > at) break;
        i = next;
    }
    return i;
}

// Leaves the anchor at the start of the run and the caret at its end; in an empty text both stay
// at `at`.
void FieldObject::selectWordAt(std::size_t at) {
    const std::string_view s = edited_;
    auto before = [&](std::size_t i) { return classOf(codePointAt(s, previousCharacter(s, i))); };
    auto after = [&](std::size_t i) { return classOf(codePointAt(s, i)); };
    anchor_ = caret_ = at;
    if (s.empty()) return;
    // The word on either side of the boundary, else the run that follows it (at the end,
    // the one before it).
    CharClass run = at < s.size() ? after(at) : before(at);
    // In "ab, cd" a press at 2 lies between "b" and the comma, and the word wins: 0 to 2 is
    // selected. At 3, between the comma and the space, no word touches the boundary, so the space
    // that follows is taken.
    if (at > 0 && before(at) == CharClass::Word && run != CharClass::Word) run = CharClass::Word;
    while (anchor_ > 0 && before(anchor_) == run) anchor_ = previousCharacter(s, anchor_);
    while (caret_ < s.size() && after(caret_) == run) caret_ = nextCharacter(s, caret_);
}

std::int64_t FieldObject::length() const {
    std::string shown = text();
    return codePointCount(shown, shown.size());
}

// Offsets into edited_ mean nothing in a text that has since changed, so the whole text then
// counts as selected. caret() and anchor() agree with this by giving its end and 0.
std::string FieldObject::selectedText() const {
    std::string shown = text();
    if (shown != edited_) return shown;
    auto [from, to] = std::minmax(caret_, anchor_);
    return edited_.substr(from, to - from);
}

// The entries run later, when the field may be gone, so each locks the weak pointer before it
// touches the field. Paste here replaces the whole value, whereas Ctrl+V replaces only the
// selection.
void FieldObject::offerMenu(Point, ContextMenu& menu) {
    ObjectHost* h = host();
    if (!h) return;
    std::weak_ptr<Object> self = weak_from_this();
    menu.add("Copy", [this, h, self] {
        if (self.lock()) h->setClipboard(text());
    });
    menu.add("Paste", [this, h, self] {
        auto keep = self.lock();
        if (keep && form() && !form()->closed()) editAsPerson(Value(h->clipboard()));
    });
}

// If edited_ is "abc" with the caret at 1 and the value has become "wxyz", this gives 4, not 1.
std::int64_t FieldObject::caret() const {
    std::string shown = text();
    return codePointCount(shown, shown == edited_ ? caret_ : shown.size());
}

std::int64_t FieldObject::anchor() const {
    std::string shown = text();
    return shown == edited_ ? codePointCount(shown, anchor_) : 0;
}

// Selects the whole text, so that typing replaces it, and remembers it in arrived_ as the value
// Escape goes back to. As catchUpEdit comes here too, a value written during the edit becomes the
// new one to go back to, and the undo history is dropped.
void FieldObject::focusArrived() {
    EditWatch watch(*this);
    edited_ = arrived_ = text();
    anchor_ = 0;
    caret_ = edited_.size();
    undo_.clear();
    redo_.clear();
    typing_ = false;
}

// Must run before caret_ or anchor_ is used, as they could point past the end of a shorter text.
void FieldObject::catchUpEdit() {
    if (text() != edited_) focusArrived();
}

// Ending the typing run here gives whatever is typed at the new place an undo state of its own.
void FieldObject::moveCaret(std::size_t to, bool extend) {
    caret_ = to;
    if (!extend) anchor_ = to;
    typing_ = false;
}

// In "foo, bar" going forward stops at 3, the comma, then at 5, past the comma and its space.
// Going back from the end at 8 stops at 5, then at 3: spaces are skipped first, then one run.
std::size_t FieldObject::wordEdge(std::size_t at, bool forward) const {
    const std::string_view s = edited_;
    if (forward) {
        // Past the rest of this word (or run of signs), then the spaces after it.
        if (at < s.size()) {
            const CharClass run = classOf(codePointAt(s, at));
            while (at < s.size() && run != CharClass::Space && classOf(codePointAt(s, at)) == run)
                at = nextCharacter(s, at);
        }
        while (at < s.size() && classOf(codePointAt(s, at)) == CharClass::Space)
            at = nextCharacter(s, at);
        return at;
    }
    auto before = [&](std::size_t i) { return classOf(codePointAt(s, previousCharacter(s, i))); };
    while (at > 0 && before(at) == CharClass::Space) at = previousCharacter(s, at);
    if (at > 0) {
        const CharClass run = before(at);
        while (at > 0 && before(at) == run) at = previousCharacter(s, at);
    }
    return at;
}

// The edit may be refused or changed on its way, so the text is read back and the offsets are held
// within its length.
void FieldObject::restore(const EditState& state) {
    auto keep = shared_from_this();
    if (state.text != edited_) editAsPerson(Value(state.text));
    edited_ = text();
    caret_ = std::min(state.caret, edited_.size());
    anchor_ = std::min(state.anchor, edited_.size());
    typing_ = false;
}

// Undo and redo are this same move with the stacks exchanged. The state is moved out first because
// a reference to the back would dangle after pop_back.
void FieldObject::step(std::vector<EditState>& from, std::vector<EditState>& to) {
    if (from.empty()) return;
    EditState state = std::move(from.back());
    from.pop_back();
    to.push_back({edited_, caret_, anchor_});
    restore(state);
}

// With 1 to 3 selected in "hello", typing "a" gives "halo" and puts the caret at 2. An empty
// `typed` deletes the selection.
void FieldObject::replaceSelection(std::string_view typed, bool typing) {
    auto keep = shared_from_this();
    auto [from, to] = std::minmax(caret_, anchor_);
    std::string next = edited_.substr(0, from);
    next.append(typed).append(edited_, to);
    // std::minmax returns references, so `from` and `to` are caret_ and anchor_ themselves. This
    // has to be worked out before the edit, which may move them.
    std::size_t after = from + typed.size();
    if (next != edited_) {
        // Typing that goes on without a selection adds no state: "a", "b" and "c" typed in turn
        // are undone together. A caret move or a deletion in between clears typing_ and so starts
        // a new state.
        if (!(typing && typing_ && from == to)) undo_.push_back({edited_, caret_, anchor_});
        redo_.clear();
        editAsPerson(Value(next));
        // Refused, or a handler wrote a value of its own: editing goes on at its end.
        edited_ = text();
        if (edited_ != next) after = edited_.size();
    }
    caret_ = anchor_ = after;
    typing_ = typing;
}

// Returns true when the key is used up, even if it changed nothing, and false to let it go on to
// the containers.
bool FieldObject::handleKey(std::string_view key) {
    EditWatch watch(*this);
    catchUpEdit();
    // Modifiers are prefixes of the key's name: "CtrlShiftLeft" sets byWord, then extend, and
    // leaves "Left" in `move`. The four excluded keys are commands matched by their full names
    // further down.
    const bool byWord = key.starts_with("Ctrl") && key != "CtrlA" && key != "CtrlC" &&
                        key != "CtrlX" && key != "CtrlV";
    std::string_view move = byWord ? key.substr(4) : key;
    const bool extend = move.starts_with("Shift");
    if (extend) move = move.substr(5);
    const bool selected = caret_ != anchor_;
    const auto [from, to] = std::minmax(caret_, anchor_);
    if (byWord && (move == "Left" || move == "Right")) {
        moveCaret(wordEdge(caret_, move == "Right"), extend);
    } else if (byWord && (key == "CtrlBackspace" || key == "CtrlDelete")) {
        // Inside a table frame Ctrl+Delete deletes the record: the frame answers it.
        if (key == "CtrlDelete" && insideTableFrame()) return false;
        // With nothing selected, moving the anchor makes the selection that is then deleted.
        if (!selected) anchor_ = wordEdge(caret_, key == "CtrlDelete");
        replaceSelection("");
    } else if (key == "CtrlZ") {
        step(undo_, redo_);
    } else if (key == "CtrlY" || key == "CtrlShiftZ") {
        step(redo_, undo_);
    } else if (byWord) {
        // Has to come before the plain keys: `move` has lost its prefix, so "CtrlHome" would
        // otherwise be taken for "Home".
        return false;
    } else if (move == "Left") {
        // Without Shift an arrow only collapses a selection: with 2 to 5 selected, Left goes to 2
        // and Right to 5.
        moveCaret(selected && !extend ? from : previousCharacter(edited_, caret_), extend);
    } else if (move == "Right") {
        moveCaret(selected && !extend ? to : nextCharacter(edited_, caret_), extend);
    } else if (move == "Home") {
        moveCaret(0, extend);
    } else if (move == "End") {
        moveCaret(edited_.size(), extend);
    } else if (key == "CtrlA") {
        anchor_ = 0;
        caret_ = edited_.size();
    } else if (key == "CtrlC" || key == "CtrlX") {
        ObjectHost* h = host();
        if (!selected || !h) return true;
        h->setClipboard(edited_.substr(from, to - from));
        if (key == "CtrlX") replaceSelection("");
    } else if (key == "CtrlV") {
        ObjectHost* h = host();
        // Pasting goes through typeText so that the length limit holds for it as well.
        if (h && !h->clipboard().empty()) typeText(h->clipboard());
    } else if (key == "Backspace" || key == "Delete") {
        // The anchor moves before the undo state is saved, so undoing brings the deleted character
        // back selected.
        if (!selected)
            anchor_ = key == "Backspace" ? previousCharacter(edited_, caret_)
                                         : nextCharacter(edited_, caret_);
        replaceSelection("");
    } else if (key == "Escape") {
        ObjectHost* h = host();
        // With nothing to take back, Escape is left to the containers.
        if (!h || h->focus() != this || text() == arrived_) return false;
        anchor_ = 0;
        caret_ = edited_.size();
        replaceSelection(arrived_);
        // Selects the whole text again, as on arrival, unless the edit ended in some other value.
        if (text() == arrived_) anchor_ = 0;
    } else {
        return false;
    }
    return true;
}

void FieldObject::typeText(const std::string& typed) {
    EditWatch watch(*this);
    catchUpEdit();
    // Typing stops at the field's limit, as a text box's does.
    const auto [from, to] = std::minmax(caret_, anchor_);
    // Only what stays outside the selection counts against the limit: 10 code points with 4
    // selected keep 6. Bytes are counted the same way below.
    const auto keptChars =
        static_cast<std::size_t>(codePointCount(edited_, edited_.size()) -
                                 codePointCount(edited_, to) + codePointCount(edited_, from));
    const std::size_t keptBytes = edited_.size() - (to - from);
    // These sizes are unsigned, so a text already over the limit must give 0 here; a plain
    // subtraction would wrap to a huge number.
    auto room = [](std::size_t kept) { return kept < kMaxFieldText ? kMaxFieldText - kept : 0; };
    replaceSelection(textPrefix(typed, room(keptChars), room(keptBytes)), /*typing=*/true);
}

void FieldObject::itemPicked(const std::string& item) {
    editAsPerson(Value(item));
}

bool FieldObject::insideTableFrame() const {
    for (const Object* c = container(); c; c = c->container())
        if (c->kind() == ObjectKind::TableFrame) return true;
    return false;
}

// A later list child replaces an earlier one. Null when there is none, which
// DropDownField::release checks for.
ListObject* FieldObject::lastList() const {
    ListObject* list = nullptr;
    for (const auto& c : children())
        if (auto* l = dynamic_cast<ListObject*>(c.get())) list = l;
    return list;
}

void FieldObject::describeOwn(SnapshotWriter& out) const {
    out.text("text", text());
    out.text("display", displayName(display()));
    ObjectHost* h = host();
    // Only the plain field that has the focus describes a caret and a selection.
    if (display() != FieldDisplay::Plain || !h || h->focus() != this) return;
    out.integer("caret", caret());
    out.integer("anchor", anchor());
    out.text("selected", selectedText());
}

}  // namespace quen
