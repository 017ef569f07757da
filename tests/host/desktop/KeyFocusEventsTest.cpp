// The key and focus events a form's methods may handle: each refusal holds (the key is not
// typed, the focus does not move, the old value stays), and a Tab raises them in order.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "host/core/Constants.h"
#include "host/desktop/Desktop.h"
#include "host/desktop/Method.h"
#include "host/desktop/OpenForm.h"
#include "host/objects/Event.h"
#include "host/objects/Object.h"
#include "tests/support/TestDesktop.h"

namespace quen {
namespace {

using testing::TestDesktop;

// Fields a and b, the check box tick, a list-box field pick and a button go.
constexpr const char* kForm = R"({"title": "Keys", "page": {"w": 6000, "h": 4000, "children": [
  {"type": "field", "name": "a", "value": "abc", "x": 0, "y": 0, "w": 1500, "h": 300},
  {"type": "field", "name": "b", "value": "xyz", "x": 0, "y": 400, "w": 1500, "h": 300},
  {"type": "field", "name": "tick", "display": "checkbox", "checked": "Y", "unchecked": "N",
   "value": "N", "x": 0, "y": 800, "w": 1500, "h": 300},
  {"type": "field", "name": "pick", "display": "list", "value": "one", "x": 0, "y": 1200,
   "w": 1500, "h": 900, "children": [{"type": "list", "name": "pickList", "x": 0, "y": 0,
   "w": 1500, "h": 900, "items": ["one", "two", "three"]}]},
  {"type": "button", "name": "go", "x": 2000, "y": 0, "w": 900, "h": 300, "text": "Go"}]}})";

// Refuses the event when the test holds for it.
MethodFn refuseWhen(std::function<bool(Event&)> test) {
    // The test moves into the returned method, which owns it from then on and can run long after
    // this function has ended. Setting an error code on the event is what refuses it. When the
    // test is false the event is left untouched and its usual handling goes on. The returned Value
    // is empty either way, so it has no part in the refusal.
    return [test = std::move(test)](Call& call) {
        Event& e = call.event(0);
        if (test(e)) e.setErrorCode(UserError + 1);
        return Value();
    };
}

bool always(Event&) {
    return true;
}

TEST(KeyFocusEvents, ARefusalHolds) {
    // Each row binds one refusing method, focuses start, plays the script and then compares the
    // focus and all three values. The values a row does not aim at are listed too, so a refusal
    // that let some other field change would show.
    struct Case {
        const char* name;
        const char* holder;  // "" for the form, whose pre-filter phase sees every object's
        const char* event;
        // A method bound at the form meets the events of all its objects, so a row that wants to
        // refuse only some of them has to choose by key or by target here.
        std::function<bool(Event&)> refuse;
        const char* start;  // focused first, its text all selected
        // Commands are separated by newlines and run in order. In the Delete row, End first drops
        // the selection, so the Backspace that is let through takes only the c and leaves "ab".
        const char* script;
        const char* focus;  // where the focus is afterwards
        const char* a;      // the values afterwards
        const char* tick;
        const char* pick;
    } cases[] = {
        {"keyPhysical: Backspace is not used", "a", "keyPhysical", always, "a", "key Backspace\n",
         "a", "abc", "N", "one"},
        {"keyPhysical at the form: only Delete is refused", "", "keyPhysical",
         [](Event& e) { return static_cast<KeyEvent&>(e).key() == "Delete"; }, "a",
         "key End\nkey Delete\nkey Backspace\n", "a", "ab", "N", "one"},
        {"keyPhysical: Tab does not move the focus", "a", "keyPhysical", always, "a", "key Tab\n",
         "a", "abc", "N", "one"},
        {"keyPhysical: Down does not move the list's item", "pick", "keyPhysical", always, "pick",
         "key Down\n", "pick", "abc", "N", "one"},
        {"keyChar: the digits are not typed", "a", "keyChar",
         [](Event& e) {
             // The comparison goes byte by byte, so "ë", whose first byte lies above "9", passes
             // as text. In the row's "1x2ë3" the 1 is refused while "abc" is still selected, x
             // then replaces the selection, 2 is refused, ë is added and 3 is refused, which gives
             // "xë".
             const std::string& c = static_cast<KeyEvent&>(e).key();
             return c >= "0" && c <= "9";
         },
         "a", "type \"1x2ë3\"\n", "a", "xë", "N", "one"},
        {"keyChar at the form: nothing typed", "", "keyChar", always, "a", "type \"q\"\n", "a",
         "abc", "N", "one"},
        {"canDepart: Tab keeps the focus", "a", "canDepart", always, "a", "key Tab\n", "a", "abc",
         "N", "one"},
        {"canDepart: a press elsewhere keeps the focus", "a", "canDepart", always, "a", "press b\n",
         "a", "abc", "N", "one"},
        {"canDepart at the form, refused for a alone", "", "canDepart",
         [](Event& e) { return e.target().name() == "a"; }, "a", "key ShiftTab\n", "a", "abc", "N",
         "one"},
        {"canArrive: Tab does not reach b", "b", "canArrive", always, "a", "key Tab\n", "a", "abc",
         "N", "one"},
        {"canArrive: Shift+Tab does not wrap round to go", "go", "canArrive", always, "a",
         "key ShiftTab\n", "a", "abc", "N", "one"},
        {"changeValue: typing leaves the old value", "a", "changeValue", always, "a",
         "type \"new\"\nkey Backspace\n", "a", "abc", "N", "one"},
        {"changeValue: Escape restoring is refused too", "a", "changeValue",
         [](Event& e) { return static_cast<ValueEvent&>(e).newValue().asString() == "abc"; }, "a",
         "type \"z\"\nkey Escape\n", "a", "z", "N", "one"},
        {"changeValue: the box is not ticked", "tick", "changeValue", always, "a", "press tick\n",
         "tick", "abc", "N", "one"},
        {"changeValue at the form: no pick lands", "", "changeValue", always, "pick",
         "key Down\nkey End\n", "pick", "abc", "N", "one"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new desktop for each row keeps bound methods, edited values and the focus from leaking
        // into the next one.
        TestDesktop t;
        t.writeDesign("Keys", kForm);
        OpenForm& form = t.desktop().openForm("Keys");
        // An empty name has the terminating zero as its first character, so the condition is false
        // and the form's root becomes the holder.
        Object& holder = *c.holder ? *form.root().find(c.holder) : form.root();
        // The refusal is in force before the first focus is set. A row must therefore not refuse
        // canArrive for its own start object, or the assertion below fails; the canArrive rows
        // bind it on b or go and start on a.
        holder.bind(c.event, refuseWhen(c.refuse));
        ASSERT_TRUE(t.desktop().moveTo(*form.root().find(c.start)));
        t.play(c.script);
        // The next line dereferences the focus, so the test has to stop here when there is none.
        ASSERT_NE(t.desktop().focus(), nullptr);
        EXPECT_EQ(t.desktop().focus()->name(), c.focus);
        EXPECT_EQ(form.root().find("a")->text(), c.a);
        // A check box's text is its stored value, so an unticked box reads "N". In the row that
        // presses it the focus still moves to tick: only the change of value is refused.
        EXPECT_EQ(form.root().find("tick")->text(), c.tick);
        EXPECT_EQ(form.root().find("pick")->text(), c.pick);
    }
}

// A refused Tab leaves no trace of the move: nothing departed, nothing arrived.
TEST(KeyFocusEvents, ARefusedMoveRaisesNothingMore) {
    // Both questions are asked before removeFocus, as the order test below shows, so refusing
    // either one comes ahead of the first event that is logged here.
    for (const char* refused : {"canDepart", "canArrive"}) {
        SCOPED_TRACE(refused);
        TestDesktop t;
        t.writeDesign("Keys", kForm);
        OpenForm& form = t.desktop().openForm("Keys");
        // The focus is set before the logging methods are bound; otherwise the arrival at a would
        // already be in the log.
        t.desktop().moveTo(*form.root().find("a"));
        std::vector<std::string> log;
        // Binding at the root is enough to hear the events of both a and b. The name ev is copied
        // into each method because the loop variable moves on, while log is shared by reference.
        for (const char* ev : {"removeFocus", "depart", "arrive", "setFocus"})
            form.root().bind(ev, [&log, ev](Call& call) {
                log.push_back(std::string(ev) + " " + call.event(0).target().name());
                return Value();
            });
        // The refused event is not among the logged ones, so raising it leaves the log empty.
        form.root().bind(refused, refuseWhen(always));
        t.play("key Tab\n");
        EXPECT_EQ(t.desktop().focus()->name(), "a");
        // The message is built only when the check fails, and then the log has an entry, so
        // front() is not called on an empty vector.
        EXPECT_TRUE(log.empty()) << log.front();
    }
}

// The form's pre-filter phase, then the object's own method, for every event of a Tab from
// one field to the next, and of typing there.
TEST(KeyFocusEvents, TabAndTypingRaiseTheirEventsInOrder) {
    TestDesktop t;
    t.writeDesign("Keys", kForm);
    OpenForm& form = t.desktop().openForm("Keys");
    // As above, a gets the focus before anything is bound, so the log starts with the Tab.
    t.desktop().moveTo(*form.root().find("a"));
    std::vector<std::string> log;
    const char* events[] = {"keyPhysical", "keyChar", "canDepart", "removeFocus", "depart",
                            "canArrive",   "arrive",  "setFocus",  "changeValue", "newValue"};
    // Ten events on three objects make thirty methods, all writing to one log, so the order of its
    // lines is the order in which the methods ran.
    for (Object* o : {&form.root(), form.root().find("a"), form.root().find("b")})
        for (const char* ev : events)
            o->bind(ev, [&log, ev](Call& call) {
                Event& e = call.event(0);
                std::string line = std::string(ev) + " " + e.target().name();
                // One method body serves all the events, so the casts decide what can be added:
                // the key for key events, the proposed value for value events. The expected
                // newValue lines end at the object's name, because that event carries no
                // ValueEvent data.
                if (auto* key = dynamic_cast<KeyEvent*>(&e)) line += " " + key->key();
                if (auto* change = dynamic_cast<ValueEvent*>(&e))
                    line += " " + change->newValue().asString();
                // The suffix tells the root's line from the object's own, since both name the same
                // target.
                log.push_back(line + (e.isPreFilter() ? " (form)" : ""));
                return Value();
            });
    t.play("key Tab\ntype \"ok\"\n");
    // canDepart and canArrive both come before removeFocus, so nothing has moved while a refusal
    // is still possible. The two typed characters give two keyChar events but a single
    // changeValue, with the whole new text "ok".
    const std::vector<std::string> expected = {
        "keyPhysical a Tab (form)", "keyPhysical a Tab",
        "canDepart a (form)",       "canDepart a",
        "canArrive b (form)",       "canArrive b",
        "removeFocus a (form)",     "removeFocus a",
        "depart a (form)",          "depart a",
        "arrive b (form)",          "arrive b",
        "setFocus b (form)",        "setFocus b",
        "keyChar b o (form)",       "keyChar b o",
        "keyChar b k (form)",       "keyChar b k",
        "changeValue b ok (form)",  "changeValue b ok",
        "newValue b (form)",        "newValue b",
    };
    EXPECT_EQ(log, expected);
    // The typed text replaces "xyz" instead of joining it, so the field reached by Tab has its
    // whole text selected.
    EXPECT_EQ(form.root().find("b")->text(), "ok");
}

// A disabled object, or one in a disabled box, takes no focus: Tab passes it, and neither
// a press nor MoveTo gives it the focus.
TEST(KeyFocusEvents, ADisabledObjectTakesNoFocus) {
    TestDesktop t;
    t.writeDesign("Keys", kForm);
    OpenForm& form = t.desktop().openForm("Keys");
    t.desktop().moveTo(*form.root().find("a"));
    // b stands between a and tick in the Tab order, so with b disabled the next stop after a is
    // tick.
    form.root().find("b")->setEnabled(false);
    t.play("key Tab\n");
    EXPECT_EQ(t.desktop().focus()->name(), "tick");
    // The q is typed after the press to show where the keys go: had b taken the focus, its text
    // would no longer be "xyz".
    t.play("press b\ntype \"q\"\n");
    EXPECT_EQ(t.desktop().focus()->name(), "tick");
    EXPECT_EQ(form.root().find("b")->text(), "xyz");
    // A refused moveTo is reported by its result, which callers have to check.
    EXPECT_FALSE(t.desktop().moveTo(*form.root().find("b")));
}

}  // namespace
}  // namespace quen
