// Tab through a table frame: field to field of the record, on to the next record (posting
// the one left, or staying when the post is refused), out of the frame only past the last
// record's last field, or at once by Ctrl+Tab; and past disabled objects.
#include <gtest/gtest.h>

#include <string>

#include "host/desktop/Desktop.h"
#include "host/desktop/OpenForm.h"
#include "host/objects/Object.h"
#include "host/objects/TableFrame.h"
#include "host/tables/TableServices.h"
#include "tests/support/Tables.h"
#include "tests/support/TestDesktop.h"

namespace quen {
namespace {

using testing::TestDesktop;
using testing::writeTable;

// Three records, in key order Apple, Banana, Cherry.
constexpr const char* kFruit = R"({
  "columns": [{"name": "Name", "type": "A10"}, {"name": "Weight", "type": "S"}],
  "key": ["Name"],
  "rows": [["Banana", 120], ["Apple", 150], ["Cherry", 8]]})";

// Stops: before, the record's n and w (its hidden field h and disabled field d are none),
// after; the button off and all in the disabled box are none either.
constexpr const char* kForm = R"({"title": "Tabs", "page": {"w": 8000, "h": 4000, "children": [
  {"type": "field", "name": "before", "x": 100, "y": 0, "w": 1000, "h": 300},
  {"type": "tableFrame", "name": "frame", "table": "Fruit", "x": 100, "y": 400, "w": 3400,
   "h": 900, "children": [
    {"type": "record", "name": "TheRecord", "x": 0, "y": 0, "w": 3400, "h": 180, "children": [
      {"type": "field", "name": "n", "field": "Name", "x": 0, "y": 0, "w": 1000, "h": 165},
      {"type": "field", "name": "h", "field": "Name", "visible": false, "x": 1000, "y": 0,
       "w": 500, "h": 165},
      {"type": "field", "name": "d", "field": "Weight", "enabled": false, "x": 1500, "y": 0,
       "w": 500, "h": 165},
      {"type": "field", "name": "w", "field": "Weight", "x": 2000, "y": 0, "w": 800,
       "h": 165}]}]},
  {"type": "button", "name": "off", "enabled": false, "x": 100, "y": 1400, "w": 900, "h": 300},
  {"type": "box", "name": "dead", "enabled": false, "x": 1100, "y": 1400, "w": 2000, "h": 400,
   "children": [{"type": "field", "name": "inDead", "x": 0, "y": 0, "w": 900, "h": 300}]},
  {"type": "field", "name": "after", "x": 100, "y": 2000, "w": 1000, "h": 300}]}})";

struct Place {
    std::string focus;
    std::size_t row;  // the frame's current record
};

// The form open on a desktop of its own.
struct Tabs {
    Tabs() {
        writeTable(t.dir(), "Fruit", kFruit);
        t.writeDesign("Tabs", kForm);
        form = &t.desktop().openForm("Tabs");
        frame = &form->root().find("frame")->as<TableFrame>();
    }

    Place at() {
        Object* f = t.desktop().focus();
        return {f ? f->name() : "", frame->currentRow()};
    }

    // Plays each word of keys as a key.
    void keys(std::string words) {
        std::string script;
        while (!words.empty()) {
            auto space = words.find(' ');
            script += "key " + words.substr(0, space) + "\n";
            words = space == std::string::npos ? "" : words.substr(space + 1);
        }
        t.play(script);
    }

    TestDesktop t;
    OpenForm* form = nullptr;
    TableFrame* frame = nullptr;
};

TEST(FrameTab, TabGoesFieldToFieldAndRecordToRecord) {
    struct Case {
        const char* name;
        const char* start;  // focused first, on the first record
        const char* keys;
        Place ends;
    } cases[] = {
        {"into the frame at the record's first field", "before", "Tab", {"n", 0}},
        {"past the hidden and the disabled field", "n", "Tab", {"w", 0}},
        {"from the last field to the next record's first", "n", "Tab Tab", {"n", 1}},
        {"on through every record", "n", "Tab Tab Tab Tab", {"n", 2}},
        {"out past the last record's last field", "n", "Tab Tab Tab Tab Tab Tab", {"after", 2}},
        {"past the disabled button and box, wrapping", "after", "Tab", {"before", 0}},
        {"Shift+Tab into the frame at its current record", "after", "ShiftTab", {"w", 0}},
        {"Shift+Tab back to the previous record's last field", "n", "Tab Tab ShiftTab", {"w", 0}},
        {"Shift+Tab out from the first record's first field", "n", "ShiftTab", {"before", 0}},
        {"Ctrl+Tab leaves from any field", "n", "Tab Tab CtrlTab", {"after", 1}},
        {"Ctrl+Shift+Tab leaves backwards", "w", "CtrlShiftTab", {"before", 0}},
        {"Ctrl+Tab elsewhere is Tab", "before", "CtrlTab", {"n", 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Tabs s;
        ASSERT_TRUE(s.t.desktop().moveTo(*s.form->root().find(c.start)));
        s.keys(c.keys);
        Place p = s.at();
        EXPECT_EQ(p.focus, c.ends.focus);
        EXPECT_EQ(p.row, c.ends.row);
    }
}

// Editing as it goes: what was typed in a record is posted as Tab leaves it, and a post
// that is refused (a repeated key) keeps the focus where it was.
TEST(FrameTab, TabPostsTheRecordItLeavesAndARefusedPostKeepsTheFocus) {
    Tabs s;
    TestDesktop& t = s.t;
    t.play("press frame.TheRecord.n\nkey F9\ntype \"Apricot\"\nkey Tab\ntype \"77\"\nkey Tab\n");
    EXPECT_EQ(s.at().focus, "n");
    EXPECT_EQ(s.at().row, 1u);
    auto names = readColumn(t.desktop(), "Fruit.Name");
    auto weights = readColumn(t.desktop(), "Fruit.Weight");
    ASSERT_EQ(names.size(), 3u);
    EXPECT_EQ(names[0], "Apricot");
    EXPECT_EQ(weights[0], "77");

    t.play("type \"Cherry\"\nkey Tab\nkey Tab\n");
    EXPECT_EQ(s.at().focus, "w") << "the post would repeat a key";
    EXPECT_EQ(s.at().row, 1u);
    EXPECT_EQ(readColumn(t.desktop(), "Fruit.Name")[1], "Banana");
}

}  // namespace
}  // namespace quen
