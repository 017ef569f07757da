// What one desktop commits reaches the other desktops of the process by the table's notices:
// only those that show the table are woken, and each catches up with what it shows of the
// change, reading the table only when a change can move records into or out of its rows.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "host/desktop/Desktop.h"
#include "host/desktop/OpenForm.h"
#include "host/objects/Object.h"
#include "host/objects/TableFrame.h"
#include "host/tables/StoreCounters.h"
#include "host/tables/TCursor.h"
#include "tests/support/TableStores.h"
#include "tests/support/Tables.h"
#include "tests/support/TestDesktop.h"

namespace quen {
namespace {

using testing::Store;
using testing::StoreUnderTest;
using testing::TestDesktop;
using testing::writeTable;

constexpr const char* kFruit = R"({
  "columns": [{"name": "Name", "type": "A10"}, {"name": "Weight", "type": "S"}],
  "key": ["Name"],
  "rows": [["Apple", 150], ["Banana", 120], ["Cherry", 8], ["Lemon", 90], ["Plum", 40]]})";

constexpr const char* kVeg = R"({
  "columns": [{"name": "Name", "type": "A10"}, {"name": "Weight", "type": "S"}],
  "key": ["Name"],
  "rows": [["Carrot", 60], ["Leek", 200]]})";

// A frame of two rows over a table: it shows two of its records at a time.
std::string framed(const std::string& table) {
    return R"({"title": ")" + table + R"(", "page": {"w": 8000, "h": 4000, "children": [
  {"type": "tableFrame", "name": "frame", "table": ":Data:)" +
           table + R"(", "x": 100, "y": 100, "w": 3400, "h": 360,
   "children": [
    {"type": "record", "name": "TheRecord", "x": 0, "y": 0, "w": 3400, "h": 180, "children": [
      {"type": "field", "name": "n", "field": "Name", "x": 100, "y": 0, "w": 1000, "h": 165},
      {"type": "field", "name": "w", "field": "Weight", "x": 1200, "y": 0, "w": 800, "h": 165}]}]}]}})";
}

// A desktop of its own showing one table in a frame, counting how often it was told that
// another desktop changed a table it holds open.
struct Viewer {
    Viewer(const std::filesystem::path& quen, const AliasTarget& data, const std::string& table) {
        Desktop& d = t.desktop();
        d.setOnTablesChanged([this] { ++told; });
        d.setAlias("Quen", quen);
        d.setAlias("Data", data);
        d.addModule({table, false, {}});
        frame = dynamic_cast<TableFrame*>(d.openForm(table).root().find("frame"));
        name = frame->find("n");
        weight = frame->find("w");
        d.moveTo(*weight);
    }
    void key(const char* k) { t.desktop().handle({InputKind::Key, {}, k, 0}); }
    // Catches up as a desktop told of a change does between inputs, and publishes, which
    // the test desktop checks against the desktop described anew; returns the statements run.
    std::uint64_t catchUp() {
        const std::uint64_t before = sql::statementCount();
        t.desktop().catchUpData(false);
        const std::uint64_t ran = sql::statementCount() - before;
        t.desktop().publish();
        return ran;
    }
    std::string shown() { return name->text() + "=" + weight->text(); }

    TestDesktop t;
    std::atomic<int> told = 0;
    TableFrame* frame = nullptr;
    Object* name = nullptr;
    Object* weight = nullptr;
};

class Notices : public ::testing::TestWithParam<Store> {
  public:
    void SetUp() override {
        tables.prepare();
        if (!tables.available()) return;
        writeTable(tables.where(), "Fruit", kFruit);
        writeTable(tables.where(), "Veg", kVeg);
        home.writeDesign("Fruit", framed("Fruit"));
        home.writeDesign("Veg", framed("Veg"));
        home.desktop().setAlias("Data", tables.where());
        writer.desktop().setAlias("Quen", home.dir());
        writer.desktop().setAlias("Data", tables.where());
    }
    std::unique_ptr<Viewer> viewer(const std::string& table) {
        return std::make_unique<Viewer>(home.dir(), tables.where(), table);
    }
    // Another desktop of the process posts a new weight for the record of that name.
    void reweigh(const std::string& table, const std::string& name, int weight) {
        TCursor c;
        c.open(writer.desktop(), ":Data:" + table);
        ASSERT_TRUE(c.locate("Name", name));
        c.edit();
        c.setField("Weight", weight);
        ASSERT_TRUE(c.post());
    }

    TestDesktop home;  // holds the Quen directory and designs
    StoreUnderTest tables{GetParam(), home.dir()};
    TestDesktop writer;  // another desktop of the process, which writes
};

TEST_P(Notices, AChangeWakesOnlyTheDesktopsThatShowItsTable) {
    auto fruit = viewer("Fruit");
    auto veg = viewer("Veg");
    reweigh("Fruit", "Plum", 41);
    EXPECT_GE(fruit->told, 1);
    EXPECT_EQ(veg->told, 0) << "a desktop showing only Veg was woken by a post to Fruit";
    EXPECT_EQ(veg->catchUp(), 0u);
    const int fruitTold = fruit->told;
    reweigh("Veg", "Leek", 201);
    EXPECT_GE(veg->told, 1);
    EXPECT_EQ(fruit->told, fruitTold);
    veg->catchUp();
    veg->key("Down");
    EXPECT_EQ(veg->shown(), "Leek=201");
}

// A desktop's own post wakes nobody but the others.
TEST_P(Notices, ADesktopIsNotToldOfItsOwnPosts) {
    auto ann = viewer("Fruit");
    TCursor c;
    c.open(ann->t.desktop(), ":Data:Fruit");
    ASSERT_TRUE(c.locate("Name", "Lemon"));
    c.edit();
    c.setField("Weight", 91);
    ASSERT_TRUE(c.post());
    EXPECT_EQ(ann->told, 0);
}

TEST_P(Notices, ADesktopShowingTheChangedRecordShowsItsNewValueAndReadsNothing) {
    auto ann = viewer("Fruit");
    ann->key("Down");  // Banana, on the second row
    ASSERT_EQ(ann->shown(), "Banana=120");
    reweigh("Fruit", "Banana", 121);
    reweigh("Fruit", "Apple", 151);  // the first row, not the current record
    EXPECT_EQ(ann->catchUp(), 0u) << "the rows were read again";
    EXPECT_EQ(ann->shown(), "Banana=121");
    ann->key("Up");
    EXPECT_EQ(ann->shown(), "Apple=151");
}

TEST_P(Notices, ADesktopShowingOtherRecordsOfTheTableReadsNothingAndStillFindsTheChange) {
    auto ann = viewer("Fruit");  // Apple and Banana
    reweigh("Fruit", "Plum", 42);
    EXPECT_EQ(ann->catchUp(), 0u);
    EXPECT_EQ(ann->shown(), "Apple=150");
    for (int i = 0; i < 4; ++i) ann->key("Down");
    EXPECT_EQ(ann->shown(), "Plum=42");
}

// A change that can move records into the rows shown, or out of them, is read: an insert
// between the rows, a key changed, a delete.
TEST_P(Notices, ChangesThatMoveRecordsAreReadAndShown) {
    auto ann = viewer("Fruit");
    ann->key("Down");  // Banana
    TCursor c;
    c.open(writer.desktop(), ":Data:Fruit");
    c.edit();
    c.insertRecord();
    c.setField("Name", "Avocado");
    c.setField("Weight", 170);
    ASSERT_TRUE(c.post());
    EXPECT_GT(ann->catchUp(), 0u);
    EXPECT_EQ(ann->shown(), "Banana=120");
    ann->key("Up");
    EXPECT_EQ(ann->shown(), "Avocado=170") << "the new record shows between the two";
    ann->key("Down");

    ASSERT_TRUE(c.locate("Name", "Avocado"));
    c.setField("Name", "Zucchini");
    ASSERT_TRUE(c.post());
    ann->catchUp();
    EXPECT_EQ(ann->shown(), "Banana=120") << "the renamed record left the rows";
    ann->key("Up");
    EXPECT_EQ(ann->shown(), "Apple=150");

    ASSERT_TRUE(c.locate("Name", "Apple"));
    c.deleteRecord();
    ann->catchUp();
    EXPECT_EQ(ann->shown(), "Banana=120") << "the deleted record's place was taken";
}

// What was typed and not posted stays over another desktop's post of the same record, and
// that post shows once the edit is cancelled.
TEST_P(Notices, AnEditInProgressKeepsWhatWasTyped) {
    auto ann = viewer("Fruit");
    ann->key("F9");
    ann->t.desktop().handle({InputKind::Type, {}, "7", 0});
    ASSERT_EQ(ann->shown(), "Apple=7");
    TCursor c;
    c.open(writer.desktop(), ":Data:Fruit");
    ASSERT_TRUE(c.locate("Name", "Banana"));
    c.edit();
    c.setField("Weight", 122);
    ASSERT_TRUE(c.post());
    ann->catchUp();
    EXPECT_EQ(ann->shown(), "Apple=7");
    ann->key("Escape");
    ann->key("F9");
    ann->key("Down");
    EXPECT_EQ(ann->shown(), "Banana=122");
}

// Another process of ours names the record it changed in its notice: of this process's
// desktops, only those that show the record read it, and the first one's read serves the rest.
TEST_P(Notices, AnotherProcesssChangeIsReadOnceForEveryDesktopThatShowsIt) {
    if (GetParam() != Store::Postgres)
        GTEST_SKIP() << "an SQLite file's notices are this process's";
    auto ann = viewer("Fruit");  // Apple and Banana
    auto bob = viewer("Fruit");
    auto cy = viewer("Veg");
    TCursor c;
    c.open(writer.desktop(), ":Data:Fruit");
    auto elsewhere = [&](const std::string& name, int weight) {
        ASSERT_TRUE(c.locate("Name", name));
        const std::string id = std::to_string(c.recordId());
        tables.runElsewhere("Fruit", "UPDATE {T} SET \"Weight\" = " + std::to_string(weight) +
                                         " WHERE \"Name\" = '" + name + "'");
        tables.runElsewhere("Fruit",
                            "SELECT pg_notify('quen_tables', current_schema() ||"
                            " '.Fruit' || E'\\n' || 'elsewhere/1/1' || E'\\nu:1:" +
                                id + "')");
        // The notices reach the process's listener as a desktop looks at its tables.
        for (int i = 0; i < 100 && ann->told == 0; ++i) {
            ::usleep(10000);
            ann->t.desktop().catchUpData(true);
        }
    };
    elsewhere("Banana", 125);
    EXPECT_EQ(ann->told, 1);
    EXPECT_EQ(bob->told, 1);
    EXPECT_EQ(cy->told, 0) << "a desktop showing only Veg was woken";
    EXPECT_GT(ann->catchUp(), 0u);
    EXPECT_EQ(bob->catchUp(), 0u) << "the record was read again";
    ann->key("Down");
    bob->key("Down");
    EXPECT_EQ(ann->shown(), "Banana=125");
    EXPECT_EQ(bob->shown(), "Banana=125");
    ann->told = 0;
    elsewhere("Plum", 45);
    EXPECT_EQ(bob->catchUp(), 0u) << "a record not shown was read";
    for (int i = 0; i < 3; ++i) bob->key("Down");
    EXPECT_EQ(bob->shown(), "Plum=45");
}

INSTANTIATE_TEST_SUITE_P(Stores, Notices, testing::kStores, testing::storeName);

}  // namespace
}  // namespace quen
