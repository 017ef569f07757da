// Several desktops in one process over one table, each with its own connections, as the
// sessions of quen serve are: records kept apart, record locks, posts that would overwrite
// another person's change refused, changes seen by everyone, and the lock of a process that
// was killed.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <array>
#include <memory>
#include <pqxx/pqxx>

#include "host/core/Constants.h"
#include "host/desktop/Desktop.h"
#include "host/desktop/OpenForm.h"
#include "host/objects/Event.h"
#include "host/objects/ListObject.h"
#include "host/objects/Object.h"
#include "host/objects/TableFrame.h"
#include "host/tables/DatabaseUrl.h"
#include "host/tables/TCursor.h"
#include "tests/support/HoldingProcess.h"
#include "tests/support/TableStores.h"
#include "tests/support/Tables.h"
#include "tests/support/TestDesktop.h"

namespace quen {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;
using testing::Store;
using testing::StoreUnderTest;
using testing::TestDesktop;
using testing::writeTable;

constexpr const char* kFruit = R"({
  "columns": [{"name": "Name", "type": "A10"}, {"name": "Weight", "type": "S"}],
  "key": ["Name"],
  "rows": [["Apple", 150], ["Banana", 120], ["Cherry", 8], ["Lemon", 90], ["Plum", 40]]})";

constexpr const char* kFrames = R"({"title": "Fruit", "page": {"w": 8000, "h": 4000, "children": [
  {"type": "tableFrame", "name": "frame", "table": ":Data:Fruit", "x": 100, "y": 100, "w": 3400, "h": 1036,
   "children": [
    {"type": "record", "name": "TheRecord", "x": 0, "y": 0, "w": 3400, "h": 180, "children": [
      {"type": "field", "name": "n", "field": "Name", "x": 100, "y": 0, "w": 1000, "h": 165},
      {"type": "field", "name": "w", "field": "Weight", "x": 1200, "y": 0, "w": 800, "h": 165}]}]}]}})";

// One person at a desktop of their own, showing the shared table (of the alias Data) in a
// frame whose error method records the errors, or (handlesErrors false) a plain frame that
// has none.
struct Person {
    Person(const std::filesystem::path& quen, const AliasTarget& data, bool handlesErrors = true) {
        t.desktop().setAlias("Quen", quen);
        t.desktop().setAlias("Data", data);
        t.desktop().addModule({"Fruit", false, [this, handlesErrors](OpenForm& form) {
                                   if (!handlesErrors) return;
                                   form.root().find("frame")->bind("error", [this](Call& call) {
                                       Event& e = call.event(0);
                                       errors.push_back(e.errorCode());
                                       auto* error = dynamic_cast<ErrorEvent*>(&e);
                                       reasons.push_back(error ? error->reason() : "");
                                       return Value();
                                   });
                               }});
        form = &t.desktop().openForm("Fruit");
        frame = dynamic_cast<TableFrame*>(form->root().find("frame"));
        name = frame->find("n");
        weight = frame->find("w");
        t.desktop().moveTo(*weight);
    }
    void key(const char* k) { t.desktop().handle({InputKind::Key, {}, k, 0}); }
    void type(const char* text) { t.desktop().handle({InputKind::Type, {}, text, 0}); }
    // Goes to the record of that name, then starts editing and types a new weight.
    void go(const char* fruit) {
        while (frame->currentRow() > 0) key("Up");
        while (name->text() != fruit && frame->currentRow() + 1 < frame->recordCount()) key("Down");
    }
    void reweigh(const char* fruit, const char* w) {
        go(fruit);
        if (!frame->isEdit()) key("F9");
        // Arriving at the field selects its text: typing replaces it.
        t.desktop().moveTo(*name);
        t.desktop().moveTo(*weight);
        type(w);
    }
    // What the desktop does between inputs when told another desktop wrote.
    void catchUp() { t.desktop().catchUpData(false); }
    std::string shown() { return name->text() + "=" + weight->text(); }

    TestDesktop t;
    OpenForm* form = nullptr;
    TableFrame* frame = nullptr;
    Object* name = nullptr;
    Object* weight = nullptr;
    std::vector<int> errors;
    std::vector<std::string> reasons;
};

class Shared : public ::testing::TestWithParam<Store> {
  public:
    void SetUp() override {
        tables.prepare();
        if (!tables.available()) return;
        home.desktop().setAlias("Data", tables.where());
        writeTable(tables.where(), "Fruit", kFruit);
        home.writeDesign("Fruit", kFrames);
        for (auto& p : people) p = std::make_unique<Person>(home.dir(), tables.where());
    }
    // Every record's name and weight in the table, in name order.
    std::string weights() {
        TCursor c;
        c.open(home.desktop(), ":Data:Fruit");
        std::string out;
        c.scan([&] {
            out +=
                c.field("Name").asString() + "=" + std::to_string(c.field("Weight").asInt()) + " ";
        });
        return out;
    }

    TestDesktop home;  // holds the Quen directory the people share
    StoreUnderTest tables{GetParam(), home.dir()};
    std::array<std::unique_ptr<Person>, 3> people;
    Person& ann() { return *people[0]; }
    Person& bob() { return *people[1]; }
    Person& cy() { return *people[2]; }
};

TEST_P(Shared, EditsOfDifferentRecordsAreAllKept) {
    ann().reweigh("Apple", "151");
    bob().reweigh("Banana", "121");
    cy().reweigh("Plum", "41");
    for (auto& p : people) p->key("F9");
    for (auto& p : people) EXPECT_TRUE(p->errors.empty()) << p->shown();
    EXPECT_EQ(weights(), "Apple=151 Banana=121 Cherry=8 Lemon=90 Plum=41 ");
}

TEST_P(Shared, TheSecondToEditARecordIsRefusedUntilTheFirstPosts) {
    ann().reweigh("Lemon", "91");
    bob().reweigh("Lemon", "5");
    EXPECT_THAT(bob().errors, ElementsAre(peRecordLocked));
    EXPECT_THAT(bob().reasons.at(0), HasSubstr("is locked: another user is editing it"));
    EXPECT_EQ(bob().shown(), "Lemon=90") << "nothing of the refused edit shows";
    // A third is refused as well, and a delete of the locked record too.
    cy().go("Lemon");
    cy().key("F9");
    cy().key("CtrlDelete");
    EXPECT_THAT(cy().errors, ElementsAre(peRecordLocked));
    EXPECT_EQ(weights(), "Apple=150 Banana=120 Cherry=8 Lemon=90 Plum=40 ");

    ann().key("F9");  // posts, and the lock ends
    EXPECT_TRUE(ann().errors.empty());
    bob().catchUp();
    EXPECT_EQ(bob().shown(), "Lemon=91") << "the other desktop shows the posted values";
    bob().errors.clear();
    bob().reweigh("Lemon", "92");
    EXPECT_TRUE(bob().errors.empty());
    bob().key("F9");
    EXPECT_TRUE(bob().errors.empty());
    EXPECT_EQ(weights(), "Apple=150 Banana=120 Cherry=8 Lemon=92 Plum=40 ");
}

TEST_P(Shared, TheLockedErrorNamesWhoHoldsTheLock) {
    // The person is known only once the form is open, as when someone logs in to a desktop
    // that was set up ahead.
    ann().t.desktop().setPerson("Ann Smith");
    ann().reweigh("Lemon", "91");
    bob().reweigh("Lemon", "5");
    ASSERT_THAT(bob().errors, ElementsAre(peRecordLocked));
    EXPECT_THAT(bob().reasons.at(0), HasSubstr("is locked: Ann Smith is editing it"));
    cy().go("Lemon");
    cy().key("F9");
    cy().key("CtrlDelete");
    ASSERT_THAT(cy().errors, ElementsAre(peRecordLocked));
    EXPECT_THAT(cy().reasons.at(0), HasSubstr("Ann Smith is editing it"));
    // The lock in the file names her, for other processes too.
    if (GetParam() != Store::Sqlite) return;
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((home.dir() / "Fruit.db").c_str(), &db), SQLITE_OK);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, "SELECT holder FROM quen_locks", -1, &s, nullptr);
    ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)), "Ann Smith");
    sqlite3_finalize(s);
    sqlite3_close(db);
}

TEST_P(Shared, TheLockEndsAtCancelCloseAndTheDesktopsEnd) {
    struct Case {
        const char* name;
        std::function<void(Shared&)> end;
    } cases[] = {
        {"cancel", [](Shared& s) { s.ann().t.desktop().action(*s.ann().frame, DataCancelRecord); }},
        {"moving off the record with the frame's own move",
         [](Shared& s) {
             s.ann().t.desktop().action(*s.ann().frame, DataCancelRecord);
             s.ann().key("Down");
         }},
        {"the form closed", [](Shared& s) { s.ann().t.desktop().closeForm(*s.ann().form); }},
        {"the desktop gone", [](Shared& s) { s.people[0].reset(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        people = {};
        SetUp();
        ann().reweigh("Cherry", "9");
        bob().reweigh("Cherry", "10");
        ASSERT_THAT(bob().errors, ElementsAre(peRecordLocked));
        c.end(*this);
        bob().errors.clear();
        bob().reweigh("Cherry", "10");
        EXPECT_TRUE(bob().errors.empty());
        bob().key("F9");
        EXPECT_THAT(weights(), HasSubstr("Cherry=10 "));
    }
}

// A writer that takes no locks (another program) changed the record while it was being
// edited: the post is refused, nothing is overwritten, and the new values show.
TEST_P(Shared, AStalePostIsRefusedAndShowsTheNewValues) {
    ann().reweigh("Banana", "1");
    tables.runElsewhere("Fruit", "UPDATE {T} SET \"Weight\" = 125 WHERE \"Name\" = 'Banana'");
    ann().key("F9");
    EXPECT_THAT(ann().errors, ElementsAre(peRecordChanged));
    EXPECT_THAT(ann().reasons.at(0), HasSubstr("changed or replaced by another user"));
    EXPECT_EQ(ann().shown(), "Banana=125");
    EXPECT_THAT(weights(), HasSubstr("Banana=125 "));
}

// Every desktop showing the table follows a delete, each keeping its own record where it
// still exists.
TEST_P(Shared, ADeleteShowsOnEveryDesktop) {
    ann().go("Cherry");
    bob().go("Banana");
    cy().go("Lemon");
    cy().key("F9");
    cy().key("CtrlDelete");  // Lemon goes; Plum takes its place
    EXPECT_TRUE(cy().errors.empty());
    for (auto& p : people) p->catchUp();
    EXPECT_EQ(ann().shown(), "Cherry=8");
    EXPECT_EQ(bob().shown(), "Banana=120");
    EXPECT_EQ(cy().shown(), "Plum=40");
    for (auto& p : people) EXPECT_EQ(p->frame->recordCount(), 4u);
    // One desktop stood on the deleted record: it moves to the record that took its place.
    cy().key("F9");
    cy().go("Cherry");
    ann().go("Plum");
    cy().key("F9");
    cy().key("CtrlDelete");
    ann().catchUp();
    bob().catchUp();
    EXPECT_EQ(bob().shown(), "Banana=120");
    EXPECT_EQ(ann().shown(), "Plum=40");
    EXPECT_EQ(ann().frame->recordCount(), 3u);
}

constexpr const char* kMessages = R"({
  "columns": [{"name": "DialogId", "type": "A32"}, {"name": "ErrorId", "type": "S"},
    {"name": "DialogType", "type": "A3"}, {"name": "TitleText", "type": "A60"},
    {"name": "MessageText", "type": "A200"}],
  "key": ["DialogId", "ErrorId"], "indexes": [{"name": "ErrorIndex", "columns": ["ErrorId"]}],
  "rows": [["peRecordChanged", 9732, "S", "Record changed", "Changed elsewhere."],
           ["peRecordLocked", 9733, "S", "Record locked", "Someone is editing it."],
           ["RecordDeleted", 0, "Q", "Record deleted", "Deleted elsewhere."]]})";

// A frame with no error method of its own tells its person through the host's dialog, with
// the message table's title and text and the reason beneath; the frames whose method takes
// the error (as a class form's does) see the event and no dialog.
TEST_P(Shared, AnErrorNoHandlerTakesShowsTheMessageTablesDialog) {
    writeTable(home.dir(), "Message", kMessages);
    people[1] = std::make_unique<Person>(home.dir(), tables.where(), false);
    ann().reweigh("Lemon", "91");
    bob().go("Lemon");
    bob().key("F9");
    bob().t.desktop().moveTo(*bob().weight);
    bob().t.play("type \"5\"\nanswer OK\nexpect nodialog\n");
    EXPECT_THAT(bob().t.transcript(),
                HasSubstr("dialog stop \"Record locked\" \"Someone is editing it.\n\nThe record of "
                          "the table \":Data:Fruit\""));
    EXPECT_EQ(bob().shown(), "Lemon=90");
    cy().reweigh("Lemon", "5");
    EXPECT_THAT(cy().errors, ElementsAre(peRecordLocked));
    EXPECT_THAT(cy().t.transcript(), Not(HasSubstr("dialog"))) << "the handler took it";

    // A post refused as stale asks for a merge, worded by the rows the table has: without
    // them, each word is its row's id, and the lack is said.
    ann().key("F9");
    bob().catchUp();
    bob().reweigh("Lemon", "7");
    tables.runElsewhere("Fruit", "UPDATE {T} SET \"Weight\" = 99 WHERE \"Name\" = 'Lemon'");
    bob().t.play(
        "key F9\nexpect dialog merge \"MergeRecord\" \"MergeRecord\"\nmerge take Weight\n"
        "merge post\nexpect nodialog\n");
    EXPECT_THAT(bob().t.transcript(),
                HasSubstr("merge field Weight began \"91\" mine \"7\" stored \"99\" asked"));
    EXPECT_THAT(bob().t.transcript(), HasSubstr("has no row for MergeRecord, MergeField"));
    EXPECT_EQ(bob().shown(), "Lemon=99");

    std::filesystem::remove(home.dir() / "Message.db");
    cy().reweigh("Apple", "4");
    bob().go("Apple");
    bob().key("F9");
    bob().t.desktop().moveTo(*bob().weight);
    bob().t.play("type \"3\"\nanswer OK\n");
    EXPECT_THAT(bob().t.transcript(), HasSubstr("dialog stop \"Error\" \"The record of "));
    EXPECT_EQ(bob().shown(), "Apple=150");
}

// A post over a record that another program deleted while it was edited writes nothing, and
// loses nothing: the host says the record went, lists the values the post would have written,
// for the person to copy, and offers to add them as a new record, whether the desktop caught
// up with the delete before the post or not; the record that took its place stays unlocked.
TEST_P(Shared, APostOverADeletedRecordOffersTheValuesAsANewRecord) {
    const std::string asked =
        "dialog question \"Record deleted\" \"Deleted elsewhere.\n\nName: Cherry\nWeight: 9\"";
    struct Case {
        const char* name;
        bool caughtUp;
        const char* inserted;  // a record of that key another program added after the delete
        const char* answers;
        const char* stored;  // Cherry's record as stored in the end, or none
        const char* shown;
        bool stillEditing;
        const char* then = "key F9\n";  // what the person does after the delete
        const char* deleted = "\"Name\" = 'Cherry'";
        bool deletedBeforeTyping = false;  // the record went before anything was typed into it
    } cases[] = {
        {"added", false, nullptr, "answer Yes\n", "Cherry=9", "Cherry=9", false},
        {"added after catching up", true, nullptr, "answer Yes\n", "Cherry=9", "Cherry=9", false},
        {"dropped", false, nullptr, "answer No\n", nullptr, "Lemon=90", true},
        {"dropped after catching up", true, nullptr, "answer No\n", nullptr, "Lemon=90", true},
        {"its key taken meanwhile: asked again with why", false, "7", "answer Yes\nanswer No\n",
         "Cherry=7", "Cherry=7", true},
        // Typing on into the record that took its place asks first; the key typed is not taken.
        {"typed on after catching up", true, nullptr, "answer Yes\n", "Cherry=9", "Cherry=9", true,
         "type \"5\"\n"},
        {"every record gone", false, nullptr, "answer Yes\n", "Cherry=9", "Cherry=9", false,
         "key F9\n", "1 = 1"},
        // Typing into the record before the desktop caught up with its delete asks at once,
        // with the typing among the values.
        {"typed into after it went", false, nullptr, "answer Yes\n", "Cherry=9", "Cherry=9", true,
         "type \"9\"\n", "\"Name\" = 'Cherry'", true},
        {"typed into after it went, dropped", false, nullptr, "answer No\n", nullptr, "Lemon=90",
         true, "type \"9\"\n", "\"Name\" = 'Cherry'", true},
        {"typed into after every record went", false, nullptr, "answer Yes\n", "Cherry=9",
         "Cherry=9", true, "type \"9\"\n", "1 = 1", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Another program's write reaches a desktop over PostgreSQL when it next reads the
        // record (the post), not when it catches up between inputs.
        if (c.caughtUp && GetParam() == Store::Postgres) continue;
        // A desktop over SQLite asks the file before each input, and so has caught up with the
        // delete before the typing reaches the record.
        if (c.deletedBeforeTyping && GetParam() == Store::Sqlite) continue;
        people = {};
        SetUp();
        if (!tables.available()) return;
        writeTable(home.dir(), "Message", kMessages);
        people[0] = std::make_unique<Person>(home.dir(), tables.where(), false);
        if (c.deletedBeforeTyping) {
            ann().go("Cherry");
            ann().key("F9");
            ann().t.desktop().moveTo(*ann().name);
            ann().t.desktop().moveTo(*ann().weight);
        } else {
            ann().reweigh("Cherry", "9");
        }
        tables.runElsewhere("Fruit", std::string("DELETE FROM {T} WHERE ") + c.deleted);
        if (c.inserted)
            tables.runElsewhere("Fruit", std::string("INSERT INTO {T} (\"Name\", \"Weight\") "
                                                     "VALUES ('Cherry', ") +
                                             c.inserted + ")");
        if (c.caughtUp) {
            ann().t.desktop().catchUpData(true);  // as between inputs, other programs' writes too
            // What was typed for Cherry does not show over the record that took its place.
            EXPECT_EQ(ann().shown(), "Lemon=90");
        }
        ann().t.play(std::string(c.then) + c.answers + "expect nodialog\n");
        const std::string& said = ann().t.transcript();
        EXPECT_THAT(said, HasSubstr(asked));
        if (c.inserted) {
            EXPECT_THAT(said, HasSubstr("\n\nKey violation in"));
        }
        const std::string all = weights();
        EXPECT_THAT(all, ::testing::Matcher<std::string>(
                             c.stored ? HasSubstr(std::string(c.stored) + " ")
                                      : ::testing::Matcher<std::string>(Not(HasSubstr("Cherry")))));
        EXPECT_EQ(ann().shown(), c.shown);
        EXPECT_EQ(ann().frame->isEdit(), c.stillEditing);
        bob().reweigh("Lemon", "91");
        EXPECT_TRUE(bob().errors.empty()) << "the record that took its place is not locked";
    }
}

// A list filled from the table follows the other desktops' posts and deletes between
// inputs, as the frames do, its current item kept where it still is; items set by hand stay.
TEST_P(Shared, AListFilledFromTheTableFollowsTheOtherDesktops) {
    home.writeDesign("Names", R"({"title": "Names", "page": {"w": 3000, "h": 2000, "children": [
        {"type": "list", "name": "names", "x": 0, "y": 0, "w": 1000, "h": 2000}]}})");
    ListObject& list = home.desktop().openForm("Names").root().find("names")->as<ListObject>();
    list.setDataSource(":Data:Fruit.Name");
    list.setSelection(4);
    ann().go("Banana");
    ann().key("F9");
    ann().t.desktop().moveTo(*ann().name);
    ann().type("Blueberry");
    ann().key("F9");
    home.desktop().catchUpData(false);
    EXPECT_THAT(list.items(), ElementsAre("Apple", "Blueberry", "Cherry", "Lemon", "Plum"));
    EXPECT_EQ(list.listValue(), "Lemon");
    cy().go("Cherry");
    cy().key("F9");
    cy().key("CtrlDelete");
    home.desktop().catchUpData(false);
    EXPECT_THAT(list.items(), ElementsAre("Apple", "Blueberry", "Lemon", "Plum"));
    EXPECT_EQ(list.listValue(), "Lemon") << "the current item is followed to its new place";
    cy().go("Lemon");
    cy().key("CtrlDelete");
    home.desktop().catchUpData(false);
    EXPECT_EQ(list.listValue(), "Plum") << "the item that took the deleted one's place";

    list.setItems({"mine"});
    cy().key("CtrlDelete");
    home.desktop().catchUpData(false);
    EXPECT_THAT(list.items(), ElementsAre("mine"));
}

constexpr const char* kVeg = R"({
  "columns": [{"name": "Name", "type": "A10"}, {"name": "Weight", "type": "S"}],
  "key": ["Name"],
  "rows": [["Carrot", 60], ["Leek", 200]]})";

// Both tables, a frame each, on one form.
constexpr const char* kPantry = R"({"title": "Pantry", "page": {"w": 8000, "h": 4000, "children": [
  {"type": "tableFrame", "name": "fruit", "table": ":Data:Fruit", "x": 100, "y": 100, "w": 3400, "h": 1036,
   "children": [
    {"type": "record", "name": "FruitRecord", "x": 0, "y": 0, "w": 3400, "h": 180, "children": [
      {"type": "field", "name": "fn", "field": "Name", "x": 100, "y": 0, "w": 1000, "h": 165},
      {"type": "field", "name": "fw", "field": "Weight", "x": 1200, "y": 0, "w": 800, "h": 165}]}]},
  {"type": "tableFrame", "name": "veg", "table": ":Data:Veg", "x": 4000, "y": 100, "w": 3400, "h": 1036,
   "children": [
    {"type": "record", "name": "VegRecord", "x": 0, "y": 0, "w": 3400, "h": 180, "children": [
      {"type": "field", "name": "vn", "field": "Name", "x": 100, "y": 0, "w": 1000, "h": 165},
      {"type": "field", "name": "vw", "field": "Weight", "x": 1200, "y": 0, "w": 800, "h": 165}]}]}]}})";

// One desktop editing a record of each of two tables holds two locks; each ends with its own
// table's cancel or post, leaving the other's, and both end with the desktop.
TEST_P(Shared, EachTablesLockEndsOnItsOwnAndAllWithTheDesktop) {
    writeTable(tables.where(), "Veg", kVeg);
    home.writeDesign("Pantry", kPantry);
    Desktop& desk = ann().t.desktop();
    desk.addModule({"Pantry", false, {}});
    Object& pantry = desk.openForm("Pantry").root();
    // Typing into the first record of a frame: its name field, then its weight, selected.
    auto retype = [&](const char* name, const char* weight, const char* value) {
        desk.moveTo(*pantry.find(name));
        desk.moveTo(*pantry.find(weight));
        desk.handle({InputKind::Key, {}, "F9", 0});
        desk.handle({InputKind::Type, {}, value, 0});
    };
    retype("fn", "fw", "151");
    retype("vn", "vw", "61");
    // What another desktop finds of the first record of each table.
    auto lockedFor = [&](Person& p, const char* table) {
        TCursor c;
        c.open(p.t.desktop(), table);
        return c.lockedElsewhere().has_value();
    };
    ASSERT_TRUE(lockedFor(bob(), ":Data:Fruit"));
    ASSERT_TRUE(lockedFor(bob(), ":Data:Veg"));

    auto key = [&](const char* field, const char* k) {
        desk.moveTo(*pantry.find(field));
        desk.handle({InputKind::Key, {}, k, 0});
    };
    desk.action(*pantry.find("fruit"), DataCancelRecord);
    EXPECT_FALSE(lockedFor(bob(), ":Data:Fruit"));
    EXPECT_TRUE(lockedFor(bob(), ":Data:Veg")) << "the other table's lock holds";
    key("fw", "F9");  // out of edit mode, to begin again
    retype("fn", "fw", "152");
    key("vw", "F9");  // posts the Veg record
    EXPECT_FALSE(lockedFor(bob(), ":Data:Veg"));
    EXPECT_TRUE(lockedFor(bob(), ":Data:Fruit")) << "the other table's lock holds";

    retype("vn", "vw", "62");
    ASSERT_TRUE(lockedFor(cy(), ":Data:Veg"));
    people[0].reset();
    EXPECT_FALSE(lockedFor(bob(), ":Data:Fruit"));
    EXPECT_FALSE(lockedFor(bob(), ":Data:Veg"));
}

// A lock whose process was killed blocks no one: the next editor takes it over.
TEST_P(Shared, ALockOfAKilledProcessExpires) {
    // A process of its own, with connections of its own, that locks Apple.
    testing::HoldingProcess other([&](const testing::HoldingProcess::Tell& tell) {
        TestDesktop own;
        own.desktop().setAlias("Data", tables.where());
        TCursor c;
        c.open(own.desktop(), ":Data:Fruit");
        c.edit();
        tell(c.beginChanges() ? "y" : "n");
    });
    ASSERT_EQ(other.said(), "y");
    ann().reweigh("Apple", "1");
    EXPECT_THAT(ann().errors, ElementsAre(peRecordLocked)) << "the other process lives";
    EXPECT_TRUE(other.kill());
    // A database server lets go of a connection's locks once it finds the connection gone.
    TCursor look;
    look.open(home.desktop(), ":Data:Fruit");
    for (int i = 0; i < 200 && look.lockedElsewhere(); ++i) ::usleep(10000);
    ann().errors.clear();
    ann().reweigh("Apple", "1");
    EXPECT_TRUE(ann().errors.empty());
    ann().key("F9");
    EXPECT_THAT(weights(), HasSubstr("Apple=1 "));
}

INSTANTIATE_TEST_SUITE_P(Stores, Shared, testing::kStores, testing::storeName);

// The connections to a database: the pool of the process, and one of a desktop's own while it
// holds a lock or a transaction, counted by the server under a name of the test's own.
class SharedConnection : public ::testing::Test {
  public:
    void SetUp() override {
        tables.prepare();
        if (!tables.available()) return;
        writeTable(tables.where(), "Fruit", kFruit);
        writeTable(tables.where(), "Veg", kVeg);
        home.writeDesign("Fruit", kFrames);
        home.writeDesign("Pantry", kPantry);
    }
    // The name that the server lists the connections of the desktop called who by, this
    // process's own, as tests run side by side on one server.
    static std::string nameOf(const std::string& who) {
        return who + "_" + std::to_string(::getpid());
    }
    AliasTarget named(const std::string& who) const {
        return DatabaseUrl::parse(tables.whereText() + "&application_name=" + nameOf(who));
    }
    // How many connections of that desktop the server holds for its statements, once any that
    // are ending have gone; the process's listener for change notices is not one of them.
    int connections(const std::string& who, int settled) const {
        return counted(
            "SELECT count(*) FROM pg_stat_activity WHERE application_name = $1 AND"
            " query NOT LIKE 'LISTEN%'",
            who, settled);
    }
    // How many connections listen for change notices on that database name.
    int listeners(const std::string& who, int settled) const {
        return counted(
            "SELECT count(*) FROM pg_stat_activity WHERE application_name = $1 AND"
            " query LIKE 'LISTEN%'",
            who, settled);
    }
    // Ends the connections of that desktop, as a restart of the server would.
    void terminate(const std::string& who) const {
        pqxx::connection admin(std::get<DatabaseUrl>(tables.where()).connectionString());
        pqxx::nontransaction(admin).exec_params(
            "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE application_name = $1",
            nameOf(who));
    }
    // How many advisory locks the connections of that desktop hold.
    int locksHeld(const std::string& who, int settled) const {
        return counted(
            "SELECT count(*) FROM pg_locks l JOIN pg_stat_activity a ON a.pid = l.pid WHERE"
            " l.locktype = 'advisory' AND a.application_name = $1",
            who, settled);
    }
    // What the query counts for the desktop, waited for a while to settle at settled.
    int counted(const char* query, const std::string& who, int settled) const {
        pqxx::connection conn(std::get<DatabaseUrl>(tables.where()).connectionString());
        int count = -1;
        for (int i = 0; i < 200; ++i) {
            pqxx::nontransaction n(conn);
            count = n.exec_params1(query, nameOf(who))[0].as<int>();
            if (count == settled) break;
            ::usleep(10000);
        }
        return count;
    }

    TestDesktop home;
    StoreUnderTest tables{Store::Postgres, home.dir()};
};

TEST_F(SharedConnection, ADesktopThatOnlyReadsHoldsNoConnectionOfItsOwn) {
    auto ann = std::make_unique<Person>(home.dir(), named("ann"));
    Desktop& desk = ann->t.desktop();
    desk.addModule({"Pantry", false, {}});
    desk.openForm("Pantry");
    // Cursors of their own, one under another spelling of a table's name.
    TCursor veg;
    veg.open(desk, ":Data:VEG.db");
    TCursor fruit;
    fruit.open(desk, ":Data:fruit", {});
    EXPECT_EQ(connections("ann", 1), 1) << "one at a time, its reads borrow one of the pool";
    Person bob(home.dir(), named("bob"));
    EXPECT_EQ(connections("bob", 1), 1);
    veg.close();
    fruit.close();
    ann.reset();
    EXPECT_EQ(connections("ann", 0), 0) << "the pool ends with the last desktop using it";
    EXPECT_EQ(connections("bob", 1), 1);
}

// Every desktop of a process on one database hears the others' writes through one listening
// connection, which the server wakes at each commit; it goes when the last of them does.
TEST_F(SharedConnection, TheDesktopsOfAProcessShareOneListenerOfTheirDatabase) {
    auto ann = std::make_unique<Person>(home.dir(), named("both"));
    auto bob = std::make_unique<Person>(home.dir(), named("both"));
    EXPECT_EQ(connections("both", 1), 1) << "reading one after the other, they share one";
    EXPECT_EQ(listeners("both", 1), 1);
    ann->go("Apple");
    bob->reweigh("Apple", "152");
    bob->key("F9");
    // The notice reaches the listener a moment after the commit.
    for (int i = 0; i < 200 && ann->shown() != "Apple=152"; ++i) {
        ::usleep(10000);
        ann->t.desktop().catchUpData(true);
    }
    EXPECT_EQ(ann->shown(), "Apple=152") << "the other desktop's write reached this one";
    ann.reset();
    EXPECT_EQ(listeners("both", 1), 1);
    bob.reset();
    EXPECT_EQ(listeners("both", 0), 0) << "the listener ends with the last desktop";
}

// A desktop that edits keeps a connection of its own from the record's lock to its post, and
// the pool lends it to nobody meanwhile: another desktop of the process, whose reads go through
// the pool, never finds the lock its own, however often it reads and tries; once the post gave
// the lock back, the connection serves the others' reads, and the record is theirs to edit.
TEST_F(SharedConnection, ALockHolderKeepsItsConnectionAndNoOtherDesktopTakesTheLockAsItsOwn) {
    Person ann(home.dir(), named("both"));
    Person bob(home.dir(), named("both"));
    ann.reweigh("Apple", "151");
    EXPECT_EQ(locksHeld("both", 1), 1);
    for (const char* other : {"Banana", "Apple", "Cherry", "Apple", "Plum", "Apple"}) {
        bob.errors.clear();
        bob.reweigh(other, "149");
        const bool apple = std::string(other) == "Apple";
        EXPECT_EQ(bob.errors.empty(), !apple) << other;
        bob.key("Escape");
        bob.t.desktop().action(*bob.frame, DataCancelRecord);
    }
    EXPECT_EQ(locksHeld("both", 1), 1) << "the other desktop's tries took and kept nothing";
    EXPECT_EQ(connections("both", 2), 2) << "the editor's own, and the pool's for the reads";
    ann.key("F9");
    EXPECT_EQ(locksHeld("both", 0), 0);
    bob.errors.clear();
    bob.reweigh("Apple", "149");
    EXPECT_TRUE(bob.errors.empty());
    EXPECT_EQ(locksHeld("both", 1), 1);
    bob.key("F9");
    EXPECT_EQ(locksHeld("both", 0), 0);
    TCursor look;
    look.open(ann.t.desktop(), ":Data:Fruit");
    ASSERT_TRUE(look.locate("Name", "Apple"));
    EXPECT_EQ(look.field("Weight").asInt(), 149);
}

// A connection that breaks (here the server ends it) gives up its locks as the server drops
// them, and is opened again at the table's next use: a post whose transaction had not begun
// goes through on the new one, taking again the lock that went with the old, and the tables of
// that connection work on and follow changes again.
TEST_F(SharedConnection, ABrokenConnectionIsOpenedAgainForWhatHadNotBegun) {
    Person ann(home.dir(), named("ann"));
    Person bob(home.dir(), named("bob"));
    TCursor mine;
    mine.open(ann.t.desktop(), ":Data:Veg");
    mine.edit();
    mine.setField("Weight", 61);  // Carrot's lock
    ann.reweigh("Apple", "151");
    bob.go("Plum");
    terminate("ann");
    ASSERT_EQ(connections("ann", 0), 0);

    // The server let go of the locks: another desktop edits the frame's record.
    bob.reweigh("Apple", "149");
    EXPECT_TRUE(bob.errors.empty());
    bob.key("F9");
    TCursor others;
    others.open(bob.t.desktop(), ":Data:Veg");
    EXPECT_FALSE(others.lockedElsewhere());

    EXPECT_TRUE(mine.post());
    EXPECT_EQ(connections("ann", 1), 1);
    EXPECT_EQ(locksHeld("ann", 0), 0) << "the lock taken again went with the post";
    EXPECT_EQ(mine.field("Weight").asInt(), 61);
    ann.key("Escape");
    ann.catchUp();
    ann.t.desktop().action(*ann.frame, DataCancelRecord);
    ann.go("Apple");
    EXPECT_EQ(ann.shown(), "Apple=149");
    bob.reweigh("Apple", "148");
    bob.key("F9");
    ann.catchUp();
    EXPECT_EQ(ann.shown(), "Apple=148") << "the frame follows changes on the new connection";
}

// A lock that went with a broken connection may be taken by another desktop meanwhile: the
// post then waits for its holder, and keeps its change.
TEST_F(SharedConnection, APostWhoseLockWentWithItsConnectionWaitsForTheNewHolder) {
    Person ann(home.dir(), named("ann"));
    Person bob(home.dir(), named("bob"), false);
    TCursor mine;
    mine.open(ann.t.desktop(), ":Data:Fruit");
    mine.edit();
    mine.setField("Weight", 151);  // Apple's lock
    terminate("ann");
    ASSERT_EQ(connections("ann", 0), 0) << "the server let go of the lock";
    bob.reweigh("Apple", "149");
    try {
        (void)mine.post();
        ADD_FAILURE() << "a post went through beside another desktop's lock";
    } catch (const Failure& f) {
        EXPECT_EQ(f.code(), peRecordLocked);
        EXPECT_THAT(f.what(), HasSubstr("is locked"));
    }
    EXPECT_TRUE(mine.isModified());
    EXPECT_EQ(mine.field("Weight").asInt(), 151) << "the change stays unposted";
    bob.t.desktop().action(*bob.frame, DataCancelRecord);
    EXPECT_TRUE(mine.post());
    TCursor look;
    look.open(bob.t.desktop(), ":Data:Fruit");
    EXPECT_EQ(look.field("Weight").asInt(), 151);
}

// A connection that breaks inside a write's transaction takes the transaction with it: nothing
// was written, the failure says so under the code a person is shown, the change stays
// unposted, and it posts once the connection is opened again.
TEST_F(SharedConnection, ABreakInsideATransactionFailsClearlyAndKeepsTheChange) {
    Person ann(home.dir(), named("ann"));
    TCursor mine;
    mine.open(ann.t.desktop(), ":Data:Veg");
    mine.edit();
    mine.setField("Weight", 61);
    // The server ends the connection in the middle of the post's update.
    const std::string ending = "quen_end_" + std::to_string(::getpid());
    tables.runElsewhere("Veg", "CREATE FUNCTION " + ending +
                                   "() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN PERFORM"
                                   " pg_terminate_backend(pg_backend_pid()); PERFORM"
                                   " pg_sleep(5); RETURN NEW; END $$");
    tables.runElsewhere("Veg",
                        "CREATE TRIGGER ending BEFORE UPDATE ON {T} FOR EACH ROW EXECUTE"
                        " FUNCTION " +
                            ending + "()");
    try {
        (void)mine.post();
        ADD_FAILURE() << "a post through a broken connection went through";
    } catch (const Failure& f) {
        EXPECT_EQ(f.code(), peServerUnreachable);
        EXPECT_THAT(f.what(), HasSubstr("the table \":Data:Veg\""));
        EXPECT_THAT(f.what(), HasSubstr("the connection to the database broke"));
    }
    tables.runElsewhere("Veg", "DROP TRIGGER ending ON {T}");
    tables.runElsewhere("Veg", "DROP FUNCTION " + ending + "()");
    EXPECT_EQ(mine.field("Weight").asInt(), 61) << "the change stays unposted";
    EXPECT_TRUE(mine.post());
    TCursor look;
    look.open(ann.t.desktop(), ":Data:Veg");
    EXPECT_EQ(look.field("Weight").asInt(), 61);
}

// An edit that cannot begin, as its record went meanwhile, leaves no lock on the connection,
// which lives on with the desktop: the lock goes with the rollback, as the lock's row does.
// The change is lost with the record, and its post says so.
TEST_F(SharedConnection, ALockTakenForAnEditThatCannotBeginIsGivenBack) {
    Person ann(home.dir(), named("ann"));
    TCursor c;
    c.open(ann.t.desktop(), ":Data:Veg");
    c.edit();
    tables.runElsewhere("Veg", "DELETE FROM {T} WHERE \"Name\" = 'Carrot'");
    c.setField("Weight", 1);
    EXPECT_TRUE(c.changesLost());
    EXPECT_EQ(locksHeld("ann", 0), 0);
    try {
        (void)c.post();
        ADD_FAILURE() << "a change of a deleted record was posted";
    } catch (const Failure& f) {
        EXPECT_THAT(f.what(), HasSubstr("deleted by another user"));
    }
    EXPECT_EQ(locksHeld("ann", 0), 0);
    ASSERT_TRUE(c.locate("Name", "Leek"));
    c.setField("Weight", 201);
    EXPECT_EQ(locksHeld("ann", 1), 1) << "the next edit's lock holds";
    EXPECT_TRUE(c.post());
    EXPECT_EQ(locksHeld("ann", 0), 0);
}

// Another process's writes reach a desktop by their notices, each naming its table: through
// the one connection of the desktop's tables, each frame follows its own table's alone.
TEST_F(SharedConnection, EachFrameFollowsTheNoticesOfItsOwnTable) {
    Person ann(home.dir(), named("ann"));
    Desktop& desk = ann.t.desktop();
    desk.addModule({"Pantry", false, {}});
    Object& pantry = desk.openForm("Pantry").root();
    pqxx::connection other(std::get<DatabaseUrl>(tables.where()).connectionString());
    auto write = [&](const char* table, const char* name, int weight, bool notice) {
        pqxx::work w(other);
        w.exec_params("UPDATE " + w.quote_name(table) + " SET \"Weight\" = $1 WHERE \"Name\" = $2",
                      weight, name);
        if (notice)
            w.exec_params("SELECT pg_notify('quen_tables', current_schema() || '.' || $1)", table);
        w.commit();
    };
    // What the field shows once the desktop caught up, as it does between inputs, with what
    // reached its connection.
    auto shownAfter = [&](const char* field, const std::string& awaited) {
        for (int i = 0; i < 100 && pantry.find(field)->text() != awaited; ++i) {
            ::usleep(10000);
            desk.catchUpData(true);
        }
        return pantry.find(field)->text();
    };
    write("Fruit", "Apple", 155, false);
    write("Veg", "Carrot", 65, true);
    EXPECT_EQ(shownAfter("vw", "65"), "65");
    EXPECT_EQ(pantry.find("fw")->text(), "150") << "no notice of the fruit reached the desktop";
    write("Fruit", "Apple", 156, true);
    EXPECT_EQ(shownAfter("fw", "156"), "156");
    EXPECT_EQ(ann.shown(), "Apple=156") << "the other form's frame on the table follows too";
}

}  // namespace
}  // namespace quen
