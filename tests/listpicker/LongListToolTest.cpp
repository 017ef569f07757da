// The list tool over more items than its seventeen rows show: a DL drop-down on a user form
// offers a table column of thirty rows, or its own list of thirty items, and a person
// scrolls to an item below the first page and picks it.
#include <gtest/gtest.h>

#include <string>

#include "host/desktop/Desktop.h"
#include "host/desktop/OpenForm.h"
#include "host/objects/ListObject.h"
#include "host/objects/Object.h"
#include "tests/support/Tables.h"
#include "tests/support/TestDesktop.h"

namespace quen {
namespace {

using testing::TestDesktop;

// "Row 01" to "Row 30", each put between before and after, comma separated.
std::string thirty(const std::string& prefix, const std::string& before, const std::string& after) {
    std::string out;
    for (int i = 1; i <= 30; ++i)
        out += std::string(i > 1 ? ", " : "") + before + prefix + " " + (i < 10 ? "0" : "") +
               std::to_string(i) + after;
    return out;
}

class LongListTool : public ::testing::Test {
  protected:
    void SetUp() override {
        testing::writeTable(t.dir(), "Long",
                            R"({"columns": [{"name": "Name", "type": "A20"}], "rows": [)" +
                                thirty("Row", "[\"", "\"]") + "]}");
        t.writeDesign("Drops", R"({"title": "Drops", "classForm": ":Quen:Corvane",
  "window": {"x": 0, "y": 0}, "page": {"w": 6000, "h": 2000, "children": [
    {"type": "box", "name": "fromTable", "x": 0, "y": 0, "w": 2900, "h": 1400, "children": [
      {"type": "button", "name": "_DL_table", "x": 100, "y": 100, "w": 900, "h": 300, "text": "v"},
      {"type": "text", "name": "DS", "x": 1100, "y": 100, "w": 1700, "h": 300, "text": ":Quen:Long.Name"},
      {"type": "field", "name": "ListField", "x": 100, "y": 600, "w": 2600, "h": 300}]},
    {"type": "box", "name": "fromList", "x": 3000, "y": 0, "w": 2900, "h": 1400, "children": [
      {"type": "button", "name": "_DL_own", "x": 100, "y": 100, "w": 900, "h": 300, "text": "v"},
      {"type": "field", "name": "ListField", "display": "dropdown", "x": 100, "y": 600, "w": 2600, "h": 300,
       "children": [{"type": "list", "name": "List", "visible": false, "items": [)" +
                                   thirty("Own", "\"", "\"") + "]}]}]}]}}");
        t.play("open Drops");
    }
    ListObject& toolList() {
        return t.desktop().findForm("Select an item")->root().find("List")->as<ListObject>();
    }

    TestDesktop t{/*shipped=*/true};
};

TEST_F(LongListTool, PicksARowOfATableBeyondTheSeventeenthAndShowsTheColumnFromTheTopAgain) {
    t.play(
        "press fromTable._DL_*\nexpect form \"Select an item\" shown\npick \"Row 25\"\n"
        "expect value fromTable.ListField \"Row 25\"\nexpect form \"Select an item\" hidden");
    EXPECT_EQ(toolList().shownRows(), 17);
    EXPECT_EQ(toolList().topItem(), 9) << "the wheel brought row 25 to the last shown row";
    // Read afresh, the column shows from its first row: row 2 is picked without the wheel.
    t.play("press fromTable._DL_*\npick \"Row 02\"\nexpect value fromTable.ListField \"Row 02\"");
    EXPECT_EQ(toolList().topItem(), 1);
}

TEST_F(LongListTool, OffersItsOwnLongListFromTheFirstItemThoughTheLastIsCurrent) {
    // Shown from its end, the list would have had row 17 in view at once.
    t.play("press fromList._DL_*\npick \"Own 18\"\nexpect value fromList.ListField \"Own 18\"");
    EXPECT_EQ(toolList().topItem(), 2);
    t.play(
        "press fromList._DL_*\nscroll List 4\npick \"Own 21\"\n"
        "expect value fromList.ListField \"Own 21\"");
    EXPECT_EQ(toolList().topItem(), 5) << "after the wheel, item 21 was in view already";
}

}  // namespace
}  // namespace quen
