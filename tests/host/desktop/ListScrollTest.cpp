// Lists longer than their height: the first shown item, picking counted from it, the wheel,
// the keys of a field shown as a list, the current item kept in view, and what snapshots show.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "host/desktop/Desktop.h"
#include "host/desktop/OpenForm.h"
#include "host/desktop/Snapshot.h"
#include "host/objects/Event.h"
#include "host/objects/ListObject.h"
#include "host/objects/Object.h"
#include "host/objects/TableFrame.h"
#include "tests/support/Tables.h"
#include "tests/support/TestDesktop.h"

namespace quen {
namespace {

using testing::TestDesktop;

// Ten whole rows of 225 twips and a sliver more, which shows no item: the last full page
// of forty items starts at the 31st.
constexpr const char* kLong =
    R"({"title": "Long", "page": {"w": 6000, "h": 4000, "children": [
    {"type": "field", "name": "pickField", "display": "list", "x": 100, "y": 100, "w": 2000, "h": 2400,
     "children": [{"type": "list", "name": "choices", "x": 30, "y": 30, "w": 1900, "h": 2300}]},
    {"type": "field", "name": "other", "x": 3000, "y": 100, "w": 1500, "h": 300}]}})";

// Numbering starts at 1, so an item's text names its own place in the list: a list headed by "item
// 21" has 21 as its top item.
std::vector<std::string> numbered(const std::string& prefix, int count) {
    std::vector<std::string> items;
    for (int i = 1; i <= count; ++i) items.push_back(prefix + " " + std::to_string(i));
    return items;
}

// The desktop and the recorded changes are built anew for each test. Cases that run in a loop
// inside one test share a single list, so they set the top item or the items again before acting,
// or rely on where the case before left them.
class ListScroll : public ::testing::Test {
  protected:
    // The design and the module have to be in place before the script opens the form, because the
    // module's function fills the list and binds the handler as the form opens.
    void SetUp() override {
        t.writeDesign("Long", kLong);
        t.desktop().addModule({"Long", false, [this](OpenForm& form) {
                                   form.root().find("choices")->as<ListObject>().setItems(
                                       numbered("item", 40));
                                   // Bound on the root, the handler hears newValue for the objects
                                   // inside the form. It records in the pre-filter pass alone, so
                                   // one change adds one entry and the tests can compare the whole
                                   // vector.
                                   form.root().bind("newValue", [this](Call& call) {
                                       Event& e = call.event(0);
                                       if (e.isPreFilter()) changes.push_back(e.target().text());
                                       return Value();
                                   });
                               }});
        t.play("open Long");
    }
    // Looks the list up through the open form at each call, so it needs "Long" to be open.
    ListObject& list() {
        return t.desktop().findForm("Long")->root().find("choices")->as<ListObject>();
    }

    TestDesktop t;
    std::vector<std::string> changes;
};

TEST_F(ListScroll, ShowsTheWholeRowsThatFitFromTheFirstItem) {
    // The list is 2300 twips high: ten rows take 2250, and the 50 left over do not count as a row.
    EXPECT_EQ(list().shownRows(), 10);
    EXPECT_EQ(list().topItem(), 1);
}

TEST_F(ListScroll, PickingAnItemBelowTheFirstPageScrollsToItThenClicksIt) {
    t.play(
        "pick \"item 30\"\nexpect value pickField \"item 30\"\nexpect value choices \"item 30\"");
    // Scrolling goes no further than needed: with ten rows, item 30 is the last one shown when the
    // top is 30 - 10 + 1 = 21.
    EXPECT_EQ(list().topItem(), 21) << "the wheel brought item 30 to the last shown row";
    // A single entry shows that scrolling to the item raises no newValue of its own; the click
    // does.
    EXPECT_EQ(changes, (std::vector<std::string>{"item 30"}));
    // Back above the shown rows: the wheel turns up until the item is the first shown.
    t.play("pick \"item 4\"\nexpect value pickField \"item 4\"");
    EXPECT_EQ(list().topItem(), 4);
}

TEST_F(ListScroll, APressCountsRowsFromTheFirstShownItem) {
    struct Case {
        int scroll;
        int below;  // twips below the list's top
        const char* value;
    };
    // The row is the distance below the top divided by 225, rounded down, and added to the top
    // item. With the top at 6, 10 twips is row 0 and gives item 6, while 2240 is row 9 and gives
    // item 15. 2260 lies past the ten rows, so the value stays "item 10" from the case before; the
    // order of the last two cases therefore matters.
    const Case cases[] = {
        {5, 10, "item 6"},
        {5, 2240, "item 15"},
        {0, 2240, "item 10"},
        // The sliver below the tenth row shows nothing and picks nothing.
        {5, 2260, "item 10"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.scroll) + " rows down, " + std::to_string(c.below));
        // Scrolling down by n rows from the start puts item n + 1 at the top.
        list().setTopItem(1 + c.scroll);
        Point o = list().screenOrigin();
        // The pointer moves to the point first, then the button goes down and up there, as a real
        // click would.
        for (InputKind kind : {InputKind::Move, InputKind::LeftDown, InputKind::LeftUp})
            t.desktop().handle({kind, Point{o.x + 100, o.y + c.below}, {}, 0});
        EXPECT_EQ(list().listValue(), c.value);
    }
}

TEST_F(ListScroll, TheWheelStopsAtTheFirstItemAndAtTheLastFullPage) {
    struct Case {
        const char* script;
        int top;
    };
    // Forty items in ten rows give 40 - 10 + 1 = 31 as the greatest top. Turns add up within a
    // script, so 3 and then -1 leave the top at 3. The two widest values start from top 4, where a
    // plain 32-bit sum with 2147483647 would overflow; the result must still be held between 1 and
    // 31.
    const Case cases[] = {
        {"scroll choices 3", 4},
        {"scroll choices 3\nscroll choices -1", 3},
        {"scroll choices -2", 1},
        {"scroll choices 30", 31},
        {"scroll choices 1000", 31},
        {"scroll choices 1000\nscroll choices -1000", 1},
        {"scroll choices 3\nscroll choices 2147483647", 31},
        {"scroll choices 3\nscroll choices -2147483648", 1},
        // Over anything else, nothing scrolls.
        {"scroll other 4", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        // Each script counts from the first item, so the position left by the case before is
        // undone here.
        list().setTopItem(1);
        t.play(c.script);
        EXPECT_EQ(list().topItem(), c.top);
    }
    // Over the field's margin around the list, the field's list scrolls.
    list().setTopItem(1);
    // The list begins 30 twips inside the field, so a point 10 twips in is over the field but not
    // over the list.
    Point field = t.desktop().findForm("Long")->root().find("pickField")->screenOrigin();
    t.desktop().handle({InputKind::Move, Point{field.x + 10, field.y + 10}, {}, 0});
    // The wheel input carries no point and acts where the move before it left the pointer; two
    // rows down from 1 make the top 3.
    t.desktop().handle({InputKind::Wheel, {}, {}, 0, 2});
    EXPECT_EQ(list().topItem(), 3);
    // Four items fit in ten rows, which leaves 1 as the single possible top.
    list().setItems(numbered("few", 4));
    t.play("scroll choices 2");
    EXPECT_EQ(list().topItem(), 1) << "a list that shows all its items does not scroll";
}

TEST_F(ListScroll, KeysOnTheFocusedListFieldMoveTheCurrentItemAndKeepItShown) {
    // Expected state after a key. A page is ten items: from 3, PageDown goes to 13 and the top to
    // 13 - 10 + 1 = 4. From 33 it would reach 43 and is held at 40. Up to 39 leaves the top at 31,
    // since 39 is still shown, while PageUp to 29 passes above the view, so 29 becomes the top.
    // From 9, PageUp is held at 1.
    struct Case {
        const char* key;
        int selection;
        int top;
    };
    // After a press on item 2, one after the other.
    const Case steps[] = {
        {"Down", 3, 1},       {"PageDown", 13, 4}, {"PageDown", 23, 14}, {"PageDown", 33, 24},
        {"PageDown", 40, 31}, {"Down", 40, 31},    {"Up", 39, 31},       {"PageUp", 29, 29},
        {"PageUp", 19, 19},   {"PageUp", 9, 9},    {"PageUp", 1, 1},     {"Up", 1, 1},
    };
    t.play("pick \"item 2\"");
    // The keys are meant for the field that shows the list, so the focus goes to the field and not
    // to the list object inside it.
    t.desktop().moveTo(*t.desktop().findForm("Long")->root().find("pickField"));
    // The list as the last snapshot published shows it: a key at an end changes nothing and
    // publishes nothing.
    nlohmann::json shown;
    t.desktop().setSnapshotSink([&](const Published& p) {
        const nlohmann::json whole = p.whole.json();
        for (const auto& o : whole["forms"][0]["objects"])
            if (o["name"] == "choices") shown = o;
    });
    // The steps are one sequence: each expects the selection and top that the step before left.
    for (const auto& s : steps) {
        SCOPED_TRACE(s.key);
        t.play(std::string("key ") + s.key);
        EXPECT_EQ(list().selection(), s.selection);
        EXPECT_EQ(list().topItem(), s.top);
        // Until something is published the captured object is null, and the comparisons below
        // would then say nothing useful.
        ASSERT_TRUE(shown.is_object()) << "no snapshot was published";
        // The items in the snapshot begin at the first shown one, so index 0 holds the item
        // numbered by the top.
        EXPECT_EQ(shown["items"][0], "item " + std::to_string(s.top));
        EXPECT_EQ(shown["selection"], s.selection);
        EXPECT_EQ(t.desktop().findForm("Long")->root().find("pickField")->text(),
                  "item " + std::to_string(s.selection));
    }
    EXPECT_EQ(changes.back(), "item 1");
}

TEST(ListKeysInATableFrame, StayTheFramesToMoveItsRecords) {
    TestDesktop t;
    testing::writeTable(t.dir(), "Three",
                        R"({"columns": [{"name": "N", "type": "S"}], "rows": [[1], [2], [3]]})");
    // The field shown as a list sits inside a table frame's record here, so the list and the frame
    // could both make use of the arrow and page keys.
    t.writeDesign("Rows", R"({"title": "Rows", "page": {"w": 4000, "h": 3000, "children": [
    {"type": "tableFrame", "name": "frame", "table": "Three", "x": 0, "y": 0, "w": 3000, "h": 2000,
     "children": [{"type": "record", "x": 0, "y": 0, "w": 3000, "h": 600, "children": [
       {"type": "field", "name": "choice", "display": "list", "x": 0, "y": 0, "w": 2000, "h": 600,
        "children": [{"type": "list", "name": "choices", "x": 0, "y": 0, "w": 2000, "h": 450,
                      "items": ["a", "b", "c", "d"]}]}]}]}]}})");
    OpenForm& form = t.desktop().openForm("Rows");
    auto& frame = dynamic_cast<TableFrame&>(*form.root().find("frame"));
    ListObject& list = form.root().find("choices")->as<ListObject>();
    t.desktop().moveTo(*form.root().find("choice"));
    // Rows count from 0: two Downs go from the first record to the third, and PageUp returns to
    // the first.
    const std::pair<const char*, std::size_t> steps[] = {{"Down", 1}, {"Down", 2}, {"PageUp", 0}};
    for (const auto& [key, row] : steps) {
        SCOPED_TRACE(key);
        t.play(std::string("key ") + key);
        EXPECT_EQ(frame.currentRow(), row);
    }
    EXPECT_EQ(list.selection(), 1) << "the list's current item stays where it was";
}

TEST_F(ListScroll, MakingAnItemCurrentScrollsItIntoView) {
    struct Case {
        int top;
        int selection;
        int wantTop;
    };
    // An item below the view sets the top to selection - 10 + 1, so 35 gives 26 and 11 gives 2; an
    // item above it becomes the top itself.
    const Case cases[] = {
        {1, 35, 26},   // below: it becomes the last shown row
        {26, 3, 3},    // above: the first shown row
        {26, 28, 26},  // already shown: nothing moves
        {1, 10, 1},    // the last shown row
        {1, 11, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.selection);
        // The top can be set away from the current item: the third case starts at 26 while item 3
        // is still current. Had the view stayed at 3, making 28 current would end at 19, not 26.
        list().setTopItem(c.top);
        list().setSelection(c.selection);
        EXPECT_EQ(list().topItem(), c.wantTop);
    }
}

TEST_F(ListScroll, ChangedItemsKeepTheViewInRangeAndReplacedOnesShowFromTheFirst) {
    struct Case {
        const char* what;
        void (*change)(ListObject&);
        int top;
    };
    // Each case starts with forty items and the top at 31. Cutting to 12 lowers the greatest top
    // to 12 - 10 + 1 = 3, and cutting to 5 lowers it to 1. Growing to 60 keeps 31, which is still
    // in range.
    const Case cases[] = {
        {"replaced", [](ListObject& l) { l.setItems(numbered("new", 40)); }, 1},
        {"cut to 12", [](ListObject& l) { l.setListCount(12); }, 3},
        {"cut to 5", [](ListObject& l) { l.setListCount(5); }, 1},
        {"grown", [](ListObject& l) { l.setListCount(60); }, 31},
        {"detached", [](ListObject& l) { l.setDataSource(""); }, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Fresh items come before the top is set, because the case before may have left too few
        // items for 31 to be a valid top.
        list().setItems(numbered("item", 40));
        list().setTopItem(31);
        c.change(list());
        EXPECT_EQ(list().topItem(), c.top);
    }
}

// What the page gets of the list: the shown window of items, from the first shown one, with
// the whole count beside it.
TEST_F(ListScroll, SnapshotsCarryOnlyTheShownWindowOfItems) {
    struct Case {
        const char* what;
        int startTop;
        // The desktop is passed along with the list because some changes go through a script, as
        // the wheel would, and others call the list directly.
        void (*change)(TestDesktop&, ListObject&);
        int top;
        int first;  // the number of the first item sent
        int sent;
        int count;
    };
    // Seven rows down from 1 make 8 the first item sent. Cut from 40 to 35 with the top at 31, the
    // view falls back to 35 - 10 + 1 = 26 and still sends ten. With four items left the top is 1
    // and four are sent; with none left the top is still 1.
    const Case cases[] = {
        {"at the top", 1, [](TestDesktop&, ListObject&) {}, 1, 1, 10, 40},
        {"wheeled to the middle", 1,
         [](TestDesktop& t, ListObject&) { t.play("scroll choices 7"); }, 8, 8, 10, 40},
        {"at the end", 1, [](TestDesktop&, ListObject& l) { l.setTopItem(31); }, 31, 31, 10, 40},
        {"wheeled beyond the end", 1,
         [](TestDesktop& t, ListObject&) { t.play("scroll choices 500"); }, 31, 31, 10, 40},
        {"cut below the first shown item", 31,
         [](TestDesktop&, ListObject& l) { l.setListCount(35); }, 26, 26, 10, 35},
        {"cut shorter than its rows", 31, [](TestDesktop&, ListObject& l) { l.setListCount(4); }, 1,
         1, 4, 4},
        {"emptied", 31, [](TestDesktop&, ListObject& l) { l.setItems({}); }, 1, 1, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        list().setItems(numbered("item", 40));
        list().setTopItem(c.startTop);
        c.change(t, list());
        // The pointer found below points into this object, so it must live until the last
        // comparison.
        nlohmann::json snap = t.desktop().snapshot().json();
        const nlohmann::json* found = nullptr;
        for (const auto& o : snap["forms"][0]["objects"])
            if (o["name"] == "choices") found = &o;
        ASSERT_TRUE(found);
        std::vector<std::string> want;
        for (int i = 0; i < c.sent; ++i) want.push_back("item " + std::to_string(c.first + i));
        // For the emptied list this compares with an empty JSON array, so the items have to be
        // present as an array and not as null.
        EXPECT_EQ((*found)["items"], nlohmann::json(want));
        EXPECT_EQ((*found)["top"], c.top);
        EXPECT_EQ((*found)["count"], c.count);
        // The rows tell how many the list has room for, so they stay 10 even when fewer items, or
        // none, are sent.
        EXPECT_EQ((*found)["rows"], 10);
    }
}

}  // namespace
}  // namespace quen
