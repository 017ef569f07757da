// A list's data source: "TABLE.COLUMN" read in table order, names checked, never SQL.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "host/core/Failure.h"
#include "host/desktop/OpenForm.h"
#include "host/objects/ListObject.h"
#include "host/objects/Object.h"
#include "host/tables/TCursor.h"
#include "host/tables/TableServices.h"
#include "tests/support/DesktopOnStore.h"
#include "tests/support/TableStores.h"
#include "tests/support/Tables.h"

namespace quen {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using testing::writeTable;

// The rows are written out of key order (Teal, Amber, Ivory), so a reader that returned them as
// inserted would fail the tests, which expect Amber, Ivory, Teal. TextLabel stands before Text, so
// a column matched by its first letters alone would give the wrong values.
constexpr const char* kTabText = R"({
  "columns": [{"name": "TabName", "type": "A10"}, {"name": "Shade", "type": "S"},
              {"name": "TextLabel", "type": "A20"}, {"name": "Text", "type": "A40"}],
  "key": ["TabName"],
  "rows": [["Teal", 6, "Blue green", "Duck"], ["Amber", 4, "Warm yellow", "Honey"],
           ["Ivory", 1, "Soft white", "Keys"]]})";

// The table TABTEXT of the alias Data, on each store in turn.
class DataSource : public testing::DesktopOnStore {
  protected:
    void SetUp() override {
        if (!useStore("Data")) return;
        writeTable(tables.where(), "TABTEXT", kTabText);
    }
    // Turns the outcome into text that a matcher can search. Only Failure is caught, so an
    // exception of another type escapes and fails the test.
    std::string failureOf(std::string_view source) {
        try {
            readColumn(t.desktop(), source);
        } catch (const Failure& f) {
            return f.what();
        }
        // Reached when nothing was thrown; this text matches none of the expected reasons, so a
        // source wrongly accepted shows up as a mismatch.
        return "(no failure)";
    }
};

TEST_P(DataSource, ReadsAColumnInTableOrder) {
    EXPECT_THAT(readColumn(t.desktop(), ":Data:TabText.Text"),
                ElementsAre("Honey", "Keys", "Duck"));
    // The table name may carry its .DB extension, and the column is what follows it.
    EXPECT_THAT(readColumn(t.desktop(), ":Data:TABTEXT.DB.TabName"),
                ElementsAre("Amber", "Ivory", "Teal"));
    // Case does not matter in either name, and numbers come back as text. The order 4, 1, 6
    // follows the key TabName, not the values of Shade.
    EXPECT_THAT(readColumn(t.desktop(), ":Data:tabtext.shade"), ElementsAre("4", "1", "6"));
}

TEST_P(DataSource, BadSourcesFailAndLeaveTheTableAlone) {
    // Each source is paired with a piece of the message it must cause. In ":Data:TabText.DB" no
    // column follows the extension, so DB itself is looked up as a field and not found.
    struct Case {
        const char* source;
        const char* why;
    } cases[] = {
        {":Data:TabText.Colour", "has no field \"Colour\""},
        {":Data:TabText.Text\"; DROP TABLE data; --", "has no field"},
        {":Data:TabText.Text'--", "has no field"},
        {":Data:TabText.Text;", "has no field"},
        {":Data:Nothing.Text", "there is no table \":Data:Nothing\""},
        {":Data:TabText", "TABLE.COLUMN"},
        {":Data:TabText.DB", "has no field \"DB\""},
        {"TabText", "TABLE.COLUMN"},
        {":Data:TabText.", "TABLE.COLUMN"},
        {":Data:../TabText.Text", "outside its alias directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        std::string why = failureOf(c.source);
        EXPECT_THAT(why, HasSubstr(c.why));
        // The message must also quote the source exactly as given, quotes and semicolons included.
        EXPECT_THAT(why, HasSubstr(c.source));
    }
    // A fresh cursor, opened after all the bad sources, must still find the table with its three
    // rows.
    TCursor check;
    check.open(t.desktop(), ":Data:TabText");
    EXPECT_EQ(check.recordCount(), 3u);
}

TEST_P(DataSource, AListShowsItsSourceAndTheEmptySourceEmptiesIt) {
    t.writeDesign("Lists", R"({"title": "Lists", "page": {"w": 3000, "h": 2000, "children": [
        {"type": "list", "name": "colours", "x": 0, "y": 0, "w": 1000, "h": 1000}]}})");
    OpenForm& form = t.desktop().openForm("Lists");
    ListObject& list = form.root().find("colours")->as<ListObject>();
    list.setDataSource(":Data:TabText.TabName");
    EXPECT_THAT(list.items(), ElementsAre("Amber", "Ivory", "Teal"));
    EXPECT_THROW(list.setDataSource(":Data:TabText.Nope"), Failure);
    EXPECT_THAT(list.items(),
                ElementsAre("Amber", "Ivory", "Teal"));  // a bad source changes nothing
    list.setDataSource("");
    EXPECT_TRUE(list.items().empty());
}

// Runs each TEST_P above once for every store in kStores; without it the bodies would not run at
// all.
INSTANTIATE_TEST_SUITE_P(Stores, DataSource, testing::kStores, testing::storeName);

}  // namespace
}  // namespace quen
