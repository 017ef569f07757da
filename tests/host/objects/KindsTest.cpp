// Each kind of object answers presses, releases, keys, typing and the wheel by itself: here
// on a bare object tree whose host only records what the objects ask of it.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/core/Failure.h"
#include "host/objects/BoxObject.h"
#include "host/objects/CheckBoxField.h"
#include "host/objects/Event.h"
#include "host/objects/FieldObject.h"
#include "host/objects/ListObject.h"
#include "host/objects/Object.h"
#include "host/objects/ObjectHost.h"

namespace quen {
namespace {

// Records raised events as "method target", answers menus with a chosen item.
class RecordingHost final : public ObjectHost, public ObjectForm {
  public:
    std::vector<std::string> events;
    std::vector<std::vector<std::string>> menus;
    std::vector<int> highlights;  // of each menu shown
    std::string menuAnswer;
    Object* focused = nullptr;
    std::string copied;
    std::shared_ptr<Object> tree;
    std::uint64_t ids = 0;

    std::pair<std::filesystem::path, std::string> resolveName(std::string_view) const override {
        fail("no tables here");
    }
    void raise(Event& e) override {
        events.push_back(std::string(eventMethodName(e.kind())) + " " + e.target().name());
    }
    int action(Object&, int) override { return 0; }
    Object* focus() const override { return focused; }
    bool moveTo(Object& object) override {
        if (focused != &object) object.focusArrived();
        focused = &object;
        return true;
    }
    std::string popupMenu(const std::vector<std::string>& items, int highlighted) override {
        menus.push_back(items);
        highlights.push_back(highlighted);
        return menuAnswer;
    }
    const std::string& clipboard() const override { return copied; }
    void setClipboard(std::string text) override { copied = std::move(text); }
    MessageRow hostText(std::string_view id) override {
        return {"I", std::string(id), std::string(id)};
    }
    bool askYesNo(const std::string& title, const std::string&) override {
        events.push_back("question " + title);
        return false;
    }
    void tell(const std::string& title, const std::string&, bool) override {
        events.push_back("told " + title);
    }
    void errorDialog(int code, const std::string& reason) override {
        events.push_back("error dialog " + std::to_string(code) + ": " + reason);
    }
    bool mergeDialog(RecordMerge&) override {
        events.push_back("merge dialog");
        return false;
    }
    void reportFailure(const std::string& where, const Failure& f) override {
        events.push_back("failure in " + where + ": " + f.what());
    }
    void clickByKeys(Object& object) override { events.push_back("click " + object.name()); }
    std::uint64_t newObjectId() override { return ++ids; }
    void objectChanged(Object&) override {}
    void followData(Object&) override {}
    Value callMethod(Object&, const MethodName& name, ArgSpan, CallKind) override {
        fail("no method " + std::string(name.spelling));
    }

    // The host is its own form. The method is const but must hand out a host that can be changed,
    // hence the cast.
    ObjectHost& host() const override { return const_cast<RecordingHost&>(*this); }
    Object& root() const override { return *tree; }
    // With the form at the origin, places on the form and on the screen are the same numbers.
    Point clientOrigin() const override { return {0, 0}; }
    bool shown() const override { return true; }
    bool closed() const override { return false; }
};

// The place is relative to the parent the object is later added to. The display matters for
// fields; other kinds leave it at Plain.
std::shared_ptr<Object> make(ObjectKind kind, std::string name, Rect at,
                             FieldDisplay display = FieldDisplay::Plain) {
    auto o = makeObject(kind, std::move(name), display);
    o->setRect(at);
    return o;
}

// A page with one object of each kind that a person acts on.
class Kinds : public ::testing::Test {
  protected:
    void SetUp() override { build(); }

    // A fresh tree, and a host that has recorded nothing.
    void build() {
        host.events.clear();
        host.menus.clear();
        host.highlights.clear();
        host.menuAnswer.clear();
        host.focused = nullptr;
        host.copied.clear();
        auto root = make(ObjectKind::Form, "Form", {0, 0, 8000, 6000});
        Object& page = root->add(make(ObjectKind::Page, "Page", {0, 0, 8000, 6000}));
        Object& plain = page.add(make(ObjectKind::Field, "plain", {0, 0, 1500, 300}));
        plain.setValue(Value("abc"));
        Object& tick =
            page.add(make(ObjectKind::Field, "tick", {0, 400, 1500, 300}, FieldDisplay::CheckBox));
        tick.setValue(Value("N"));
        tick.add(make(ObjectKind::Text, "label", {300, 0, 1000, 300}));
        Object& drop =
            page.add(make(ObjectKind::Field, "drop", {0, 800, 1500, 300}, FieldDisplay::DropDown));
        drop.add(make(ObjectKind::List, "dropList", {0, 0, 1500, 450}))
            .as<ListObject>()
            .setItems({"red", "blue"});
        // Three rows of a five-item list show.
        Object& box = page.add(make(ObjectKind::Field, "box", {2000, 0, 1500, 3 * kListItemTwips},
                                    FieldDisplay::ListBox));
        box.add(make(ObjectKind::List, "boxList", {0, 0, 1500, 3 * kListItemTwips}))
            .as<ListObject>()
            .setItems({"one", "two", "three", "four", "five"});
        Object& button = page.add(make(ObjectKind::Button, "push", {4000, 0, 1000, 400}));
        button.add(make(ObjectKind::Text, "caption", {0, 0, 1000, 400}));
        page.add(make(ObjectKind::Text, "note", {4000, 1000, 1000, 300}));
        // A picture button's box, made a button as its class makes it, and a plain box.
        page.add(make(ObjectKind::Box, "picture", {5500, 0, 1000, 600}))
            .as<BoxObject>()
            .setActsAsButton(true);
        page.add(make(ObjectKind::Box, "plainBox", {5500, 1000, 1000, 600}));
        page.add(make(ObjectKind::Line, "rule", {4000, 2000, 1000, 300}));
        host.tree = root;
        root->setForm(&host);
    }

    // The name must be in the tree, as the result is followed unchecked.
    Object& at(const char* name) { return *host.tree->find(name); }
    ListObject& list(const char* name) { return at(name).as<ListObject>(); }
    // Joins the events with commas in the order raised, so order and repeats count in a
    // comparison. No events give an empty text.
    std::string events() const {
        std::string out;
        for (const auto& e : host.events) out += (out.empty() ? "" : ", ") + e;
        return out;
    }

    // One step of editing: "focus" moves the focus to the field, "+TEXT" types, "=TEXT" sets
    // the value as a method would, "press N", "drag N" and "double N" put the pointer on the
    // text at a character boundary; anything else is a key, which must be used.
    void edit(FieldObject& field, const std::string& step) {
        // Reads the number behind a step's word, starting past the word and its space: in "press
        // 3" that is position 6.
        auto number = [&](std::size_t from) { return std::stoll(step.substr(from)); };
        if (step == "focus")
            host.moveTo(field);
        else if (step.starts_with("press "))
            field.pointAtText(TextGesture::Press, number(6));
        else if (step.starts_with("drag "))
            field.pointAtText(TextGesture::Extend, number(5));
        else if (step.starts_with("double "))
            field.pointAtText(TextGesture::DoublePress, number(7));
        else if (step.starts_with("+"))
            field.typeText(step.substr(1));
        else if (step.starts_with("="))
            field.setValue(Value(step.substr(1)));
        else
            EXPECT_TRUE(field.handleKey(step)) << step;
    }

    RecordingHost host;
};

TEST_F(Kinds, KeysAreAnsweredByTheFocusedKind) {
    struct Case {
        const char* object;
        const char* key;
        int startItem;  // the list box's current item before the key
        bool used;
        const char* value;  // the object's value after the key
        int item;           // the list box's current item after the key
        const char* events;
    };
    const Case cases[] = {
        {"plain", "Backspace", 1, true, "", 1, "changeValue plain, newValue plain"},
        {"plain", "Down", 1, false, "abc", 1, ""},
        {"box", "Down", 1, true, "two", 2, "changeValue box, newValue box"},
        {"box", "Up", 1, true, "one", 1, "changeValue box, newValue box"},
        {"box", "PageDown", 2, true, "five", 5, "changeValue box, newValue box"},
        {"box", "PageUp", 5, true, "two", 2, "changeValue box, newValue box"},
        {"box", "F9", 1, false, "", 1, ""},
        {"push", "Down", 1, false, "", 1, ""},
        // A check box takes no editing: the keys that edit a text are used up doing nothing.
        {"tick", "Backspace", 1, true, "N", 1, ""},
        {"tick", "CtrlV", 1, true, "N", 1, ""},
        {"tick", "Escape", 1, false, "N", 1, ""},
        {"tick", "Enter", 1, false, "N", 1, ""},
        // Enter pushes a button as a release over it does, and clicks a box made a button.
        {"push", "Enter", 1, true, "", 1, "pushButton push"},
        {"picture", "Enter", 1, true, "", 1, "click picture"},
        {"picture", "Down", 1, false, "", 1, ""},
        {"plainBox", "Enter", 1, false, "", 1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.object) + " " + c.key);
        build();
        list("boxList").setSelection(c.startItem);
        EXPECT_EQ(at(c.object).handleKey(c.key), c.used);
        EXPECT_EQ(at(c.object).text(), c.value);
        EXPECT_EQ(list("boxList").selection(), c.item);
        EXPECT_EQ(events(), c.events);
    }
}

// What is typed at a button, a check box and a list box is no text: a space pushes the button
// and ticks or clears the check box, once for each space; a letter takes the list box to the
// next item beginning with it, round past the last; nothing else does anything.
TEST_F(Kinds, TypingAtAButtonACheckBoxOrAListBoxTypesNoText) {
    struct Case {
        const char* object;
        const char* typed;
        int startItem;
        const char* value;  // the object's value after the typing
        int item;           // the list box's current item after it
        const char* events;
    } cases[] = {
        {"push", " ", 1, "", 1, "pushButton push"},
        {"push", "a  ", 1, "", 1, "pushButton push, pushButton push"},
        {"tick", " ", 1, "Y", 1, "changeValue tick, newValue tick"},
        {"tick", "  ", 1, "N", 1,
         "changeValue tick, newValue tick, changeValue tick, newValue tick"},
        {"tick", "own", 1, "N", 1, ""},
        {"box", "t", 1, "two", 2, "changeValue box, newValue box"},
        {"box", "T", 2, "three", 3, "changeValue box, newValue box"},
        {"box", "t", 3, "two", 2, "changeValue box, newValue box"},
        {"box", "f", 5, "four", 4, "changeValue box, newValue box"},
        {"box", "x", 2, "", 2, ""},
        {"box", " ", 2, "", 2, ""},
        {"picture", "a  ", 1, "", 1, "click picture, click picture"},
        {"plainBox", " ", 1, "", 1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.object) + " \"" + c.typed + "\"");
        build();
        list("boxList").setSelection(c.startItem);
        at(c.object).typeText(c.typed);
        EXPECT_EQ(at(c.object).text(), c.value);
        EXPECT_EQ(list("boxList").selection(), c.item);
        EXPECT_EQ(events(), c.events);
    }
}

// Ctrl with the arrows moves by word, with Shift selecting; Ctrl with Backspace or Delete
// deletes to the word's edge; CtrlZ undoes the edits since the focus arrived, a run of typing
// as one, and CtrlY or CtrlShiftZ redoes them; a new edit drops what was undone.
TEST_F(Kinds, AFieldMovesAndDeletesByWordAndUndoesItsEdits) {
    struct Case {
        const char* what;
        std::vector<const char*> steps;  // "+TEXT" types, "press N" places the caret, else keys
        const char* value;
        std::int64_t caret, anchor;
    } cases[] = {
        {"CtrlLeft to the word's start", {"CtrlLeft"}, "one two-three", 8, 8},
        {"CtrlLeft twice, over the sign", {"CtrlLeft", "CtrlLeft"}, "one two-three", 7, 7},
        {"CtrlLeft at the start stays", {"Home", "CtrlLeft"}, "one two-three", 0, 0},
        {"CtrlRight to the next word", {"Home", "CtrlRight"}, "one two-three", 4, 4},
        {"CtrlRight to the end", {"press 8", "CtrlRight"}, "one two-three", 13, 13},
        {"CtrlShiftLeft selects", {"CtrlShiftLeft", "CtrlShiftLeft"}, "one two-three", 7, 13},
        {"CtrlShiftRight selects", {"Home", "CtrlShiftRight"}, "one two-three", 4, 0},
        {"CtrlBackspace the word", {"CtrlBackspace"}, "one two-", 8, 8},
        {"CtrlBackspace over spaces", {"press 4", "CtrlBackspace"}, "two-three", 0, 0},
        {"CtrlDelete the word and spaces", {"Home", "CtrlDelete"}, "two-three", 0, 0},
        {"CtrlZ undoes a run of typing", {"+ four", "+ five", "CtrlZ"}, "one two-three", 13, 13},
        // An undone deletion comes back selected.
        {"CtrlZ step by step", {"CtrlBackspace", "CtrlBackspace", "CtrlZ"}, "one two-", 8, 7},
        {"CtrlZ back to the start",
         {"Backspace", "+x", "CtrlZ", "CtrlZ", "CtrlZ"},
         "one two-three",
         13,
         12},
        {"CtrlY redoes", {"Backspace", "CtrlZ", "CtrlY"}, "one two-thre", 12, 12},
        {"CtrlShiftZ redoes", {"+!", "CtrlZ", "CtrlShiftZ"}, "one two-three!", 14, 14},
        {"a new edit drops the redo", {"+!", "CtrlZ", "+?", "CtrlY"}, "one two-three?", 14, 14},
        {"CtrlZ after a caret move starts a new run",
         {"+a", "Home", "+b", "CtrlZ"},
         "one two-threea",
         0,
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        build();
        auto& field = at("plain").as<FieldObject>();
        field.setValue(Value("one two-three"));
        host.moveTo(field);
        edit(field, "End");
        for (const char* s : c.steps) edit(field, s);
        EXPECT_EQ(field.text(), c.value);
        EXPECT_EQ(field.caret(), c.caret);
        EXPECT_EQ(field.anchor(), c.anchor);
    }
}

TEST_F(Kinds, AListBoxWithNoItemsTakesItsKeysAndChangesNothing) {
    list("boxList").setItems({});
    // The key counts as used even with nothing to move to, so it is not passed on to others.
    EXPECT_TRUE(at("box").handleKey("Down"));
    EXPECT_EQ(events(), "");
}

TEST_F(Kinds, TheFocusArrivingSelectsTheTextSoTypingReplacesItLaterTypingGoesOn) {
    struct Case {
        std::vector<const char*> steps;  // "focus" moves the focus here, others are typed
        const char* value;
    };
    const Case cases[] = {
        {{"focus", "x"}, "x"},
        {{"focus", "x", "y"}, "xy"},
        {{"focus", "x", "focus", "y"}, "xy"},  // the focus stayed: typing goes on
        {{"focus", "x", "away", "focus", "y"}, "y"},
        {{"focus", "Backspace", "y"}, "y"},  // Backspace took the selected text
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.steps));
        build();
        // The field holds "abc" from build(), so a value without those letters shows that the
        // first typing replaced them.
        Object& field = at("plain");
        for (std::string step : c.steps) {
            if (step == "focus")
                host.moveTo(field);
            else if (step == "away")
                host.moveTo(at("tick"));
            else if (step == "Backspace")
                field.handleKey(step);
            else
                field.typeText(step);
        }
        EXPECT_EQ(field.text(), c.value);
    }
}

// Steps: "focus" moves the focus to the field, "+TEXT" types, "=TEXT" sets the value as a
// method would, anything else is a key.
TEST_F(Kinds, AFieldEditsAtItsCaretAndSelectionInWholeCharacters) {
    struct Case {
        const char* start;
        std::vector<const char*> steps;
        const char* value;
        // Positions count code points, not bytes and not what a reader sees as one letter:
        // stepping right over e and its accent goes from 0 to 2.
        std::int64_t caret;
        // The end of the selection that stays put while the caret moves; equal to the caret when
        // nothing is selected. Caret 3 and anchor 0 on "abc" means all of it, selected forwards.
        std::int64_t anchor;
    };
    // Positions 0 to 10 over 17 bytes of UTF-8: the emoji, four bytes long, lies between 4 and 5.
    const char* mixed = "Zo\u00eb \U0001F600 \u0141\u00f3d\u017a";  // ten characters
    const char* marked = "e\u0301x";                                // e, its accent, x
    // To trace one: Home puts both ends at 0, two ShiftRight take the caret to 2 while the anchor
    // stays, and a ShiftLeft brings it back to 1, leaving "a" selected. A plain Left or Right with
    // a selection moves to its start or end and not one character further.
    const Case cases[] = {
        // Every key on empty text.
        {"", {"focus"}, "", 0, 0},
        {"", {"focus", "Backspace"}, "", 0, 0},
        {"", {"focus", "Delete"}, "", 0, 0},
        {"", {"focus", "Left"}, "", 0, 0},
        {"", {"focus", "Right"}, "", 0, 0},
        {"", {"focus", "Home"}, "", 0, 0},
        {"", {"focus", "End"}, "", 0, 0},
        {"", {"focus", "ShiftLeft"}, "", 0, 0},
        {"", {"focus", "ShiftRight"}, "", 0, 0},
        {"", {"focus", "CtrlA"}, "", 0, 0},
        {"", {"focus", "Escape"}, "", 0, 0},
        {"", {"focus", "+x"}, "x", 1, 1},
        // Short text, with the selection the focus brought.
        {"abc", {"focus"}, "abc", 3, 0},
        {"abc", {"focus", "+x"}, "x", 1, 1},
        {"abc", {"focus", "Backspace"}, "", 0, 0},
        {"abc", {"focus", "Delete"}, "", 0, 0},
        {"abc", {"focus", "Left"}, "abc", 0, 0},  // a selection collapses to its start
        {"abc", {"focus", "Right"}, "abc", 3, 3},
        {"abc", {"focus", "ShiftLeft"}, "abc", 2, 0},
        // Short text without a selection.
        {"abc", {"focus", "Home", "+x"}, "xabc", 1, 1},
        {"abc", {"focus", "End", "Left", "+x"}, "abxc", 3, 3},
        {"abc", {"focus", "Home", "Right", "+xy"}, "axybc", 3, 3},
        {"abc", {"focus", "Home", "Delete"}, "bc", 0, 0},
        {"abc", {"focus", "End", "Backspace"}, "ab", 2, 2},
        {"abc", {"focus", "Home", "Backspace"}, "abc", 0, 0},
        {"abc", {"focus", "End", "Delete"}, "abc", 3, 3},
        {"abc", {"focus", "Home", "Left"}, "abc", 0, 0},
        {"abc", {"focus", "End", "Right"}, "abc", 3, 3},
        {"abc", {"focus", "End", "Left", "CtrlA"}, "abc", 3, 0},
        // Selections made with Shift, then acted on.
        {"abc", {"focus", "Home", "ShiftRight", "ShiftRight"}, "abc", 2, 0},
        {"abc", {"focus", "Home", "ShiftRight", "ShiftRight", "+X"}, "Xc", 1, 1},
        {"abc", {"focus", "End", "ShiftLeft", "Backspace"}, "ab", 2, 2},
        {"abc", {"focus", "Home", "ShiftRight", "Delete"}, "bc", 0, 0},
        {"abc", {"focus", "End", "ShiftHome", "Delete"}, "", 0, 0},
        {"abc", {"focus", "Home", "ShiftEnd"}, "abc", 3, 0},
        {"abc", {"focus", "Home", "Right", "ShiftRight", "Left"}, "abc", 1, 1},
        {"abc", {"focus", "Home", "Right", "ShiftRight", "Right"}, "abc", 2, 2},
        {"abc", {"focus", "Home", "ShiftRight", "ShiftRight", "ShiftLeft"}, "abc", 1, 0},
        // Multi-byte characters go whole.
        {mixed, {"focus"}, mixed, 10, 0},
        {mixed, {"focus", "End", "Backspace"}, "Zo\u00eb \U0001F600 \u0141\u00f3d", 9, 9},
        {mixed,
         {"focus", "Home", "Right", "Right", "Right", "Right", "Delete"},
         "Zo\u00eb  \u0141\u00f3d\u017a",
         4,
         4},
        {mixed,
         {"focus", "Home", "Right", "Right", "Right", "Right", "Right", "Backspace"},
         "Zo\u00eb  \u0141\u00f3d\u017a",
         4,
         4},
        {mixed,
         {"focus", "Home", "Right", "Right", "ShiftRight", "+e"},
         "Zoe \U0001F600 \u0141\u00f3d\u017a",
         3,
         3},
        {mixed, {"focus", "End", "ShiftLeft", "ShiftLeft"}, mixed, 8, 10},
        {mixed,
         {"focus", "End", "Left", "+\u00f1"},
         "Zo\u00eb \U0001F600 \u0141\u00f3d\u00f1\u017a",
         10,
         10},
        // A combining mark stays with its base.
        {marked, {"focus", "Home", "Right"}, marked, 2, 2},
        {marked, {"focus", "Home", "Delete"}, "x", 0, 0},
        {marked, {"focus", "End", "Left", "Backspace"}, "x", 0, 0},
        {marked, {"focus", "End", "ShiftLeft", "ShiftLeft"}, marked, 0, 3},
        // Escape puts back the value the field had when the focus arrived, selected.
        {"abc", {"focus", "+new", "Escape"}, "abc", 3, 0},
        {"abc", {"focus", "End", "Backspace", "Backspace", "Escape"}, "abc", 3, 0},
        {"abc", {"focus", "Escape"}, "abc", 3, 0},
        // A value set from elsewhere between edits is taken up as the focus arriving with it.
        {"abc", {"focus", "Home", "=xyz", "+!"}, "!", 1, 1},
        {"abc", {"focus", "Home", "=xyz"}, "xyz", 3, 0},
        {"abc", {"focus", "=xyz", "End", "+!", "Escape"}, "xyz", 3, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.start) + " " + testing::PrintToString(c.steps));
        build();
        auto& field = at("plain").as<FieldObject>();
        // Set before the focus arrives, since the value held at that moment is the one Escape puts
        // back.
        field.setValue(Value(c.start));
        // Whether a key was used is not checked here, because an Escape with nothing to undo is
        // left unused.
        for (std::string step : c.steps) {
            if (step == "focus")
                host.moveTo(field);
            else if (step.starts_with("+"))
                field.typeText(step.substr(1));
            else if (step.starts_with("="))
                field.setValue(Value(step.substr(1)));
            else
                field.handleKey(step);
        }
        // Text, caret and anchor are checked together: an edit can give the right text and still
        // leave the next typing in the wrong place.
        EXPECT_EQ(field.text(), c.value);
        EXPECT_EQ(field.caret(), c.caret);
        EXPECT_EQ(field.anchor(), c.anchor);
    }
}

// A drag is "drag N" after a press, the button held since; "double N" is the second press
// of a double click.
TEST_F(Kinds, APressInTheTextPlacesTheCaretADragSelectsADoublePressSelectsAWord) {
    struct Case {
        const char* start;
        std::vector<const char*> steps;
        const char* value;
        std::int64_t caret;
        std::int64_t anchor;
        // What lies between anchor and caret, whichever of them comes first; empty when they are
        // equal.
        const char* selected;
    };
    const char* mixed = "Zo\u00eb \U0001F600 \u0141\u00f3d\u017a";  // ten characters
    // Five code points, with the accent at 1 to 2, so position 1 falls between a letter and its
    // mark.
    const char* marked = "e\u0301x y";                              // e, its accent, x, y
    // A press sets both ends and a drag moves the caret alone. "press 8" then "drag 2" gives caret
    // 2 and anchor 8, which selects "llo wo". Typing over the word "world", from 6 to 11, with
    // "there" leaves the caret at 6 + 5 = 11. Where a word meets spaces or signs, the word is
    // taken.
    const Case cases[] = {
        // A press places the caret, whatever the focus selected; past the end is the end.
        {"hello world", {"focus", "press 3"}, "hello world", 3, 3, ""},
        {"hello world", {"focus", "press 0"}, "hello world", 0, 0, ""},
        {"hello world", {"focus", "press 11"}, "hello world", 11, 11, ""},
        {"hello world", {"focus", "press 99"}, "hello world", 11, 11, ""},
        {"hello world", {"focus", "press 2", "+Z"}, "heZllo world", 3, 3, ""},
        {"", {"focus", "press 0"}, "", 0, 0, ""},
        {"", {"focus", "press 5"}, "", 0, 0, ""},
        // Without the focus the pointer changes nothing: the press was refused the focus.
        {"hello", {"press 2"}, "hello", 5, 0, "hello"},
        {"hello", {"double 2"}, "hello", 5, 0, "hello"},
        // A drag selects from the press to where the pointer is, either way.
        {"hello world", {"focus", "press 3", "drag 8"}, "hello world", 8, 3, "lo wo"},
        {"hello world", {"focus", "press 8", "drag 2"}, "hello world", 2, 8, "llo wo"},
        {"hello world", {"focus", "press 3", "drag 8", "drag 5"}, "hello world", 5, 3, "lo"},
        {"hello world", {"focus", "press 3", "drag 8", "drag 3"}, "hello world", 3, 3, ""},
        {"hello world", {"focus", "press 3", "drag 8", "press 1"}, "hello world", 1, 1, ""},
        {"hello world", {"focus", "press 3", "drag 99", "+!"}, "hel!", 4, 4, ""},
        {"hello world", {"focus", "press 6", "drag 0", "Backspace"}, "world", 0, 0, ""},
        // A double press selects the word on either side of the boundary.
        {"hello world", {"focus", "double 2"}, "hello world", 5, 0, "hello"},
        {"hello world", {"focus", "double 0"}, "hello world", 5, 0, "hello"},
        {"hello world", {"focus", "double 5"}, "hello world", 5, 0, "hello"},
        {"hello world", {"focus", "double 6"}, "hello world", 11, 6, "world"},
        {"hello world", {"focus", "double 11"}, "hello world", 11, 6, "world"},
        {"hello world", {"focus", "double 8", "+there"}, "hello there", 11, 11, ""},
        {"snake_case2 x", {"focus", "double 4"}, "snake_case2 x", 11, 0, "snake_case2"},
        // Away from words it selects the run of spaces or of signs there.
        {"a   b", {"focus", "double 2"}, "a   b", 4, 1, "   "},
        {"a,;.b", {"focus", "double 1"}, "a,;.b", 1, 0, "a"},
        {"a,;.b", {"focus", "double 2"}, "a,;.b", 4, 1, ",;."},
        {"a ,;. b", {"focus", "double 3"}, "a ,;. b", 5, 2, ",;."},
        {"   ", {"focus", "double 3"}, "   ", 3, 0, "   "},
        {"", {"focus", "double 0"}, "", 0, 0, ""},
        // Letters of every script make words; an emoji is a word of its own.
        {mixed, {"focus", "double 1"}, mixed, 3, 0, "Zo\u00eb"},
        {mixed, {"focus", "double 5"}, mixed, 5, 4, "\U0001F600"},
        {mixed, {"focus", "double 8"}, mixed, 10, 6, "\u0141\u00f3d\u017a"},
        {mixed, {"focus", "press 2", "drag 7"}, mixed, 7, 2, "\u00eb \U0001F600 \u0141"},
        // A boundary inside a character is taken as the one before it.
        {marked, {"focus", "press 1"}, marked, 0, 0, ""},
        {marked, {"focus", "press 0", "drag 1"}, marked, 0, 0, ""},
        {marked, {"focus", "double 1"}, marked, 3, 0, "e\u0301x"},
        // A value set by a method since the last edit is what the pointer lies in.
        {"hello", {"focus", "=xyz", "press 1", "+!"}, "x!yz", 2, 2, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.start) + " " + testing::PrintToString(c.steps));
        build();
        auto& field = at("plain").as<FieldObject>();
        // Setting the value selects all of it even without the focus, which is why the cases
        // without "focus" end with caret 5 and anchor 0.
        field.setValue(Value(c.start));
        // Unlike the test before, this goes through edit(), which also reports a key that the
        // field did not use.
        for (std::string step : c.steps) edit(field, step);
        EXPECT_EQ(field.text(), c.value);
        EXPECT_EQ(field.caret(), c.caret);
        EXPECT_EQ(field.anchor(), c.anchor);
        EXPECT_EQ(field.selectedText(), c.selected);
    }
}

TEST_F(Kinds, TheFieldsOfOtherDisplaysTakeNoCaretFromThePointer) {
    auto& tick = at("tick").as<FieldObject>();
    host.moveTo(tick);
    tick.pointAtText(TextGesture::Press, 0);
    tick.pointAtText(TextGesture::DoublePress, 0);
    // Both ends are still as the focus left them, around the single character N. A press at 0 that
    // was taken would have brought the caret to 0.
    EXPECT_EQ(tick.caret(), 1);
    EXPECT_EQ(tick.anchor(), 0);
}

// The clipboard starts holding "clip".
TEST_F(Kinds, CtrlCCtrlXAndCtrlVCopyCutAndPasteTheSelection) {
    struct Case {
        const char* start;
        std::vector<const char*> steps;
        const char* value;
        // What the clipboard holds at the end. With nothing selected CtrlC and CtrlX leave it
        // alone, so "clip" must still be there.
        const char* clipboard;
        std::int64_t caret;
        const char* events;
    };
    // Cutting "hello" leaves " world", six characters; End goes to 6 and pasting five more puts
    // the caret at 11. The cut and the paste are two edits, each with its own pair of events.
    // Pasting over a selection is one edit with one pair.
    const Case cases[] = {
        {"hello world", {"focus", "double 8", "CtrlC"}, "hello world", "world", 11, ""},
        {"hello world", {"focus", "CtrlC"}, "hello world", "hello world", 11, ""},
        {"hello world", {"focus", "press 3", "CtrlC"}, "hello world", "clip", 3, ""},
        {"hello world",
         {"focus", "double 2", "CtrlX"},
         " world",
         "hello",
         0,
         "changeValue plain, newValue plain"},
        {"hello world", {"focus", "press 3", "CtrlX"}, "hello world", "clip", 3, ""},
        {"hello world",
         {"focus", "press 5", "CtrlV"},
         "helloclip world",
         "clip",
         9,
         "changeValue plain, newValue plain"},
        {"hello world",
         {"focus", "double 8", "CtrlV"},
         "hello clip",
         "clip",
         10,
         "changeValue plain, newValue plain"},
        {"hello world",
         {"focus", "double 2", "CtrlX", "End", "CtrlV"},
         " worldhello",
         "hello",
         11,
         "changeValue plain, newValue plain, changeValue plain, newValue plain"},
        {"Zo\u00eb \U0001F600",
         {"focus", "press 2", "drag 5", "CtrlX"},
         "Zo",
         "\u00eb \U0001F600",
         2,
         "changeValue plain, newValue plain"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.start) + " " + testing::PrintToString(c.steps));
        build();
        // After build(), which empties the clipboard.
        host.copied = "clip";
        auto& field = at("plain").as<FieldObject>();
        field.setValue(Value(c.start));
        for (std::string step : c.steps) edit(field, step);
        EXPECT_EQ(field.text(), c.value);
        EXPECT_EQ(host.copied, c.clipboard);
        EXPECT_EQ(field.caret(), c.caret);
        // Setting the starting value raises nothing, so what is listed comes from the keys.
        EXPECT_EQ(events(), c.events);
    }
}

TEST_F(Kinds, OnlyEditsRaiseNewValueAndEscapeIsLeftToOthersWhenNothingChanged) {
    struct Case {
        std::vector<const char*> keys;  // after the focus arrived
        // The answer to the last key alone; those before it just prepare the text.
        bool lastUsed;
        const char* events;
    };
    // A Backspace at the start of the text is used although it changes nothing and raises nothing.
    // Escape is used when there is something to put back, and doing so is an edit like another:
    // Delete then Escape raises two pairs.
    const Case cases[] = {
        {{"Home", "End", "ShiftLeft", "CtrlA"}, true, ""},
        {{"Home", "Backspace"}, true, ""},
        {{"End", "Backspace"}, true, "changeValue plain, newValue plain"},
        {{"Escape"}, false, ""},
        {{"Delete", "Escape"},
         true,
         "changeValue plain, newValue plain, changeValue plain, newValue plain"},
        {{"Down"}, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.keys));
        build();
        Object& field = at("plain");
        // The focus must arrive first, as it marks the value that Escape compares with and returns
        // to.
        host.moveTo(field);
        bool used = false;
        for (const char* key : c.keys) used = field.handleKey(key);
        EXPECT_EQ(used, c.lastUsed);
        EXPECT_EQ(events(), c.events);
    }
}

TEST_F(Kinds, ReleasesTickPushAndDropDown) {
    struct Case {
        const char* object;
        const char* menuAnswer;
        const char* value;
        const char* events;
        const char* menu;  // the items the release offered, joined
    };
    const Case cases[] = {
        {"tick", "", "Y", "changeValue tick, newValue tick", ""},
        {"push", "", "", "pushButton push", ""},
        {"drop", "blue", "blue", "changeValue drop, newValue drop", "red blue"},
        {"drop", "", "", "", "red blue"},
        {"note", "", "", "", ""},
        {"plain", "", "abc", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.object);
        build();
        host.menuAnswer = c.menuAnswer;
        at(c.object).release();
        EXPECT_EQ(at(c.object).text(), c.value);
        EXPECT_EQ(events(), c.events);
        std::string menu;
        for (const auto& m : host.menus)
            for (const auto& item : m) menu += (menu.empty() ? "" : " ") + item;
        EXPECT_EQ(menu, c.menu);
    }
    build();
    host.menuAnswer = "blue";
    at("drop").release();
    EXPECT_EQ(list("dropList").selection(), 2) << "the picked item becomes the list's current";
    // The menu opens at the field's value: none at first, then the item picked.
    at("drop").release();
    EXPECT_EQ(host.highlights, (std::vector<int>{0, 2}));
    at("drop").setValue(Value("green"));
    at("drop").release();
    EXPECT_EQ(host.highlights.back(), 0) << "a value that is no item highlights none";
}

TEST_F(Kinds, ACheckBoxTicksAndClearsWithItsOwnValues) {
    auto& tick = at("tick").as<CheckBoxField>();
    // The checked value comes first, the clear one second.
    tick.setCheckValues("yes", "no");
    tick.setValue(Value("no"));
    tick.release();
    EXPECT_EQ(tick.text(), "yes");
    tick.release();
    EXPECT_EQ(tick.text(), "no");
    // Neither of the two values, so the release after it shows which way an unknown value is
    // taken.
    tick.setValue(Value("anything else"));
    tick.release();
    EXPECT_EQ(tick.text(), "yes") << "a value other than the checked one counts as clear";
}

TEST_F(Kinds, TheRightButtonOnAFieldCopiesAndPastes) {
    auto menuOf = [&](const char* name) {
        ContextMenu menu;
        at(name).offerMenu(at(name).screenOrigin(), menu);
        return menu;
    };
    ContextMenu plain = menuOf("plain");
    EXPECT_EQ(plain.items(), (std::vector<std::string>{"Copy", "Paste"}));
    plain.choose("Copy");
    EXPECT_EQ(host.copied, "abc");
    menuOf("tick").choose("Paste");
    EXPECT_EQ(at("tick").text(), "abc");
    EXPECT_EQ(events(), "changeValue tick, newValue tick");
    menuOf("tick").choose("");  // dismissed: nothing
    EXPECT_EQ(events(), "changeValue tick, newValue tick");
    EXPECT_TRUE(menuOf("push").empty()) << "a button has no menu of its own";
}

TEST_F(Kinds, PressesFocusFieldsAndPickListRows) {
    struct Case {
        const char* object;
        int y;  // screen twips
        // Empty when no object took the focus, as with a button or a press in a list.
        const char* focused;
        int item;  // the list box's current item after the press
        const char* events;
    };
    // The row pressed is the height divided by the height of an item, plus one: two items and 10
    // twips down is item 3. A press on item 1 raises events though it is already current, because
    // the field's value was still empty. Below the third row there is nothing to pick, even though
    // the list has five items.
    const Case cases[] = {
        {"plain", 100, "plain", 1, ""},
        {"tick", 500, "tick", 1, ""},
        {"boxList", 10, "", 1, "changeValue box, newValue box"},
        {"boxList", kListItemTwips + 10, "", 2, "changeValue box, newValue box"},
        {"boxList", 2 * kListItemTwips + 10, "", 3, "changeValue box, newValue box"},
        {"boxList", 3 * kListItemTwips + 10, "", 1, ""},  // below the shown rows
        {"push", 100, "", 1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.object) + " at " + std::to_string(c.y));
        build();
        list("boxList").setSelection(1);
        Point p = at(c.object).screenOrigin();
        // The height is taken from the case as a screen position; across, the press is 10 twips
        // inside the object.
        at(c.object).press({p.x + 10, c.y});
        EXPECT_EQ(host.focused ? host.focused->name() : "", c.focused);
        EXPECT_EQ(list("boxList").selection(), c.item);
        EXPECT_EQ(events(), c.events);
    }
}

TEST_F(Kinds, TheWheelScrollsListsAndListBoxes) {
    struct Case {
        const char* object;
        // Rows to scroll by: more than zero goes towards the end of the list, less towards its
        // start.
        int rows;
        bool scrolled;
        int top;
    };
    // Five items in three rows let the top item run from 1 to 3, so a wheel of 9 stops at 3 and
    // one of -4 at 1. The latter still counts as scrolled: the answer says that the object took
    // the wheel, not that anything moved.
    const Case cases[] = {
        {"boxList", 1, true, 2}, {"box", 1, true, 2},   {"box", 9, true, 3},
        {"box", -4, true, 1},    {"push", 1, false, 1}, {"plain", 1, false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.object) + " by " + std::to_string(c.rows));
        build();
        EXPECT_EQ(at(c.object).wheel(c.rows), c.scrolled);
        // Turning the wheel over the field moves the list inside it, so the list is asked in each
        // case.
        EXPECT_EQ(list("boxList").topItem(), c.top);
    }
}

TEST_F(Kinds, PartsOfButtonsAndCheckBoxesAreNotHitAndLinesNeverAre) {
    struct Case {
        Point p;
        const char* hit;
    };
    // Caption and label give way to the object they are part of, and the line, at 2000 to 2300
    // down, to the page beneath. A list within its field is different: it is hit itself, as it
    // answers presses by row.
    const Case cases[] = {
        {{4500, 200}, "push"},   // over the caption
        {{500, 500}, "tick"},    // over the label
        {{4500, 2100}, "Page"},  // over the line
        {{2100, 10}, "boxList"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hit);
        Object* h = host.tree->hit(c.p);
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(h->name(), c.hit);
    }
}

TEST_F(Kinds, AskingForAKindAnObjectIsNotFailsNamingIt) {
    try {
        at("plain").as<ListObject>();
        // Reached if the cast fails to throw, which would otherwise let the test pass without
        // checking anything.
        FAIL() << "a field was taken for a list";
    } catch (const Failure& f) {
        // The object is named by its whole path from the form, so the message tells which one was
        // meant even where names repeat.
        EXPECT_STREQ(f.what(), "Form.Page.plain is a field, not a list");
    }
    EXPECT_THROW(at("plain").as<CheckBoxField>(), Failure);
    // A check box is also a field, so asking for the more general kind works; the line before
    // shows that the reverse does not hold for a plain field.
    EXPECT_NO_THROW(at("tick").as<FieldObject>());
}

}  // namespace
}  // namespace quen
