// Tab and Shift+Tab: the focus goes round the active form's fields, buttons and lists in
// design order, wrapping at the ends, past hidden objects and everything in a hidden box.
#include <gtest/gtest.h>

#include <string>

#include "host/desktop/Desktop.h"
#include "host/desktop/OpenForm.h"
#include "host/objects/Object.h"
#include "tests/support/TestDesktop.h"

namespace quen {
namespace {

using testing::TestDesktop;

// Stops in design order: a, b, c, e, f. Not stops: the text, the hidden field, the field in
// the hidden box, and the list inside the list-box field e.
constexpr const char* kNested = R"({"title": "Nested", "page": {"w": 6000, "h": 4000, "children": [
  {"type": "field", "name": "a", "x": 0, "y": 0, "w": 1000, "h": 300},
  {"type": "text", "name": "label", "x": 1200, "y": 0, "w": 1000, "h": 300},
  {"type": "box", "name": "outer", "x": 0, "y": 400, "w": 5000, "h": 2000, "children": [
    {"type": "field", "name": "b", "x": 0, "y": 0, "w": 1000, "h": 300},
    {"type": "box", "name": "inner", "x": 0, "y": 400, "w": 4000, "h": 800, "children": [
      {"type": "field", "name": "hiddenField", "visible": false, "x": 0, "y": 0, "w": 900, "h": 300},
      {"type": "button", "name": "c", "x": 1000, "y": 0, "w": 900, "h": 300}]},
    {"type": "box", "name": "hiddenBox", "visible": false, "x": 0, "y": 1300, "w": 4000,
     "h": 600, "children": [{"type": "field", "name": "d", "x": 0, "y": 0, "w": 900, "h": 300}]}]},
  {"type": "field", "name": "e", "display": "list", "x": 0, "y": 2500, "w": 2000, "h": 800,
   "children": [{"type": "list", "name": "eList", "x": 0, "y": 0, "w": 2000, "h": 600,
                 "items": ["one", "two"]}]},
  {"type": "field", "name": "f", "x": 0, "y": 3400, "w": 1000, "h": 300}]}})";

TEST(FocusOrder, TabAndShiftTabGoRoundTheShownObjectsInDesignOrder) {
    struct Case {
        const char* name;
        const char* start;  // the object focused first; "" for no focus
        const char* keys;   // Tab and ShiftTab, one a word
        const char* ends;   // where the focus is afterwards
    } cases[] = {
        {"Tab from nowhere takes the first stop", "", "Tab", "a"},
        {"Shift+Tab from nowhere takes the last stop", "", "ShiftTab", "f"},
        {"Tab passes the text and enters the box", "a", "Tab", "b"},
        {"into the nested box, past its hidden field", "b", "Tab", "c"},
        {"past the hidden box to the list-box field", "c", "Tab", "e"},
        {"Tab wraps from the last to the first", "f", "Tab", "a"},
        {"Shift+Tab wraps from the first to the last", "a", "ShiftTab", "f"},
        {"Shift+Tab back out of the boxes", "e", "ShiftTab", "c"},
        {"once round comes back", "b", "Tab Tab Tab Tab Tab", "b"},
        {"there and back", "c", "Tab Tab ShiftTab ShiftTab", "c"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestDesktop t;
        t.writeDesign("Nested", kNested);
        OpenForm& form = t.desktop().openForm("Nested");
        if (*c.start) t.desktop().moveTo(*form.root().find(c.start));
        std::string script;
        for (std::string keys = c.keys; !keys.empty();) {
            auto space = keys.find(' ');
            script += "key " + keys.substr(0, space) + "\n";
            keys = space == std::string::npos ? "" : keys.substr(space + 1);
        }
        t.play(script);
        ASSERT_NE(t.desktop().focus(), nullptr);
        EXPECT_EQ(t.desktop().focus()->name(), c.ends);
    }
}

// A box hidden after the form opened is left out at once; shown again, it is back in.
TEST(FocusOrder, HidingABoxTakesItsObjectsOutOfTheOrder) {
    TestDesktop t;
    t.writeDesign("Nested", kNested);
    OpenForm& form = t.desktop().openForm("Nested");
    t.desktop().moveTo(*form.root().find("a"));
    form.root().find("outer")->setVisible(false);
    t.play("key Tab\n");
    EXPECT_EQ(t.desktop().focus()->name(), "e");
    form.root().find("outer")->setVisible(true);
    form.root().find("hiddenBox")->setVisible(true);
    t.play("key ShiftTab\nkey ShiftTab\n");
    EXPECT_EQ(t.desktop().focus()->name(), "c");
    t.play("key Tab\n");
    EXPECT_EQ(t.desktop().focus()->name(), "d");
}

}  // namespace
}  // namespace quen
