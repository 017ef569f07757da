// Table cursors on real SQLite files: names and aliases, order, locate, fields, edits.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>

#include "host/core/Dates.h"
#include "host/core/Failure.h"
#include "host/tables/TCursor.h"
#include "host/tables/TableName.h"
#include "host/tables/sqlite/Sqlite.h"
#include "tests/support/DesktopOnStore.h"
#include "tests/support/TableStores.h"
#include "tests/support/Tables.h"
#include "tests/support/TestDesktop.h"

namespace quen {
namespace {

using ::testing::AllOf;
using ::testing::HasSubstr;
using testing::kStores;
using testing::Store;
using testing::storeName;
using testing::TestDesktop;
using testing::writeTable;

// Rows deliberately out of key order; Colour has duplicates for the index's ties.
constexpr const char* kFruit = R"({
  "columns": [{"name": "Name", "type": "A10"}, {"name": "Colour", "type": "A10"},
              {"name": "Weight", "type": "S"}],
  "key": ["Name"],
  "indexes": [{"name": "ByColour", "columns": ["Colour"]}],
  "rows": [["Plum", "purple", 40], ["Apple", "red", 150], ["Cherry", "red", 8],
           ["Banana", "yellow", 120], ["Lemon", "yellow", 90]]})";

// Collects the names in the order that scan visits them. The scan moves the cursor and leaves it
// at the end, so a caller that needs its old place must find it again.
std::vector<std::string> scanNames(TCursor& c) {
    std::vector<std::string> out;
    c.scan([&] { out.push_back(c.field("Name").asString()); });
    return out;
}

// Turns a thrown Failure into its text so that a test can match parts of it. If nothing is thrown,
// the fixed text comes back and a match on the expected reason fails readably. Other exception
// types pass through to the test.
std::string failureOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const Failure& e) {
        return e.what();
    }
    return "(no failure)";
}

// Runs SQL on a table file through SQLite's own API, as another program would.
void runInFile(const std::filesystem::path& file, const std::string& sql) {
    sqlite3* db = nullptr;
    // ASSERT macros return from the enclosing function without a value, which is why this helper
    // returns void.
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    char* err = nullptr;
    // sqlite3_exec runs every statement in the text, so one string may hold several separated by
    // semicolons, as the case that adds both a table and an index does.
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err), SQLITE_OK) << err;
    sqlite3_free(err);
    sqlite3_close(db);
}

// For the tests that need the SQLite file itself, to link to it, damage it or write to it
// directly. They run once, while those on CursorOn run for each store.
class Cursor : public ::testing::Test {
  protected:
    void SetUp() override { writeTable(t.dir(), "Fruit", kFruit); }
    TestDesktop t;
};

// The same cursors on every store: the Quen alias names the test's own tables.
class CursorOn : public testing::DesktopOnStore {
  protected:
    void SetUp() override {
        if (!useStore("Quen")) return;
        writeTable(tables.where(), "Fruit", kFruit);
    }
    void runElsewhere(const std::string& sql) const { tables.runElsewhere("Fruit", sql); }
    // Every record's name and weight, in name order.
    std::string weights() {
        // A cursor opened here reads what was stored, not what the cursor under test still holds.
        // A space follows each pair, the last included, so expected texts end in a space too.
        TCursor c;
        c.open(t.desktop(), "Fruit");
        std::string out;
        c.scan([&] {
            out +=
                c.field("Name").asString() + "=" + std::to_string(c.field("Weight").asInt()) + " ";
        });
        return out;
    }
};

INSTANTIATE_TEST_SUITE_P(Stores, CursorOn, kStores, storeName);

TEST_P(CursorOn, OpensByAnyFormOfTheName) {
    // The alias, the extension and the letter case may each vary. A bare name must lead to the
    // same five records as the one with its alias.
    for (const char* name :
         {":Quen:Fruit", ":Quen:FRUIT.DB", ":quen:fruit.db", "Fruit", "fruit.Db"}) {
        SCOPED_TRACE(name);
        TCursor c;
        c.open(t.desktop(), name);
        EXPECT_TRUE(c.isOpen());
        EXPECT_EQ(c.recordCount(), 5u);
    }
}

TEST_P(CursorOn, ScansInPrimaryKeyOrder) {
    TCursor c;
    c.open(t.desktop(), ":Quen:Fruit");
    EXPECT_EQ(c.field("Name").asString(), "Apple");  // open stands on the first record
    EXPECT_THAT(scanNames(c), ::testing::ElementsAre("Apple", "Banana", "Cherry", "Lemon", "Plum"));
    EXPECT_TRUE(c.atEnd());
}

TEST_P(CursorOn, ScansInIndexOrderWithTiesInRecordOrder) {
    TCursor c;
    // The index is asked for in lower case, and indexName must still give the spelling it was
    // declared with.
    c.open(t.desktop(), ":Quen:Fruit", "bycolour");
    EXPECT_EQ(c.indexName(), "ByColour");
    // Purple gives Plum, red gives Apple and Cherry, and yellow gives Banana and Lemon. Within a
    // colour the records stand as they were written.
    EXPECT_THAT(scanNames(c), ::testing::ElementsAre("Plum", "Apple", "Cherry", "Banana", "Lemon"));
}

// Every way of walking an order gives the same records in the same places: next, prior,
// skip, moveTo and position. None sorts first, then blanks held as the empty text; ties in
// record order.
void expectWalks(TCursor& c, const std::vector<std::string>& order) {
    // The checks below skip three records on from the first and read order[3], so the order handed
    // in needs at least four names.
    const auto name = [&] { return c.field("Name").asString(); };
    std::vector<std::string> back;
    // Walks from the last record backwards, putting each name in front, so that the result reads
    // forwards and compares with order directly. The body runs before the first call of prior
    // because the last record has to be counted too.
    ASSERT_TRUE(c.last());
    do back.insert(back.begin(), name());
    while (c.prior());
    EXPECT_EQ(back, order);
    EXPECT_EQ(scanNames(c), order);
    for (std::size_t i = 0; i < order.size(); ++i) {
        // Positions count from zero, so order.size() is one past the last record and the moveTo
        // after this loop must refuse it.
        ASSERT_TRUE(c.moveTo(i));
        EXPECT_EQ(name(), order[i]);
        EXPECT_EQ(c.position(), i);
    }
    EXPECT_FALSE(c.moveTo(order.size()));
    ASSERT_TRUE(c.first());
    ASSERT_TRUE(c.skip(3));
    EXPECT_EQ(name(), order[3]);
    EXPECT_EQ(c.position(), 3u);
    // From position 3 only three steps back are possible. The skip stops at the first record and
    // still returns true, because it moved.
    ASSERT_TRUE(c.skip(-10));  // as far as there are
    EXPECT_EQ(name(), order.front());
    // A skip that cannot move at all returns false, unlike one that is merely cut short.
    EXPECT_FALSE(c.skip(-1));
    ASSERT_TRUE(c.skip(100));
    EXPECT_EQ(name(), order.back());
    EXPECT_FALSE(c.skip(1));
    // The refused skip must leave the cursor on the last record, not past it.
    EXPECT_EQ(c.position(), order.size() - 1);
}

TEST_P(CursorOn, WalksAnIndexWithBlanksAndTiesByKeyInEveryDirection) {
    // Adds two records with no colour and one with an empty colour, which must not be treated as
    // the same value. The quoted column names keep their capitals, which PostgreSQL would fold to
    // lower case if they were left bare.
    runElsewhere(
        "INSERT INTO {T} (\"Name\", \"Colour\", \"Weight\") VALUES ('Fig', NULL, 5), "
        "('Kiwi', '', 6), ('Lime', NULL, 7)");
    TCursor byColour;
    byColour.open(t.desktop(), "Fruit", "ByColour");
    // Fig and Lime have no colour and come first, Kiwi with its empty text follows, and then the
    // coloured records from purple to yellow.
    expectWalks(byColour, {"Fig", "Lime", "Kiwi", "Plum", "Apple", "Cherry", "Banana", "Lemon"});
    TCursor byKey;
    byKey.open(t.desktop(), "Fruit");
    expectWalks(byKey, {"Apple", "Banana", "Cherry", "Fig", "Kiwi", "Lemon", "Lime", "Plum"});
}

TEST_P(CursorOn, LocatesTheFirstMatchInTheCursorsOrder) {
    TCursor byKey;
    byKey.open(t.desktop(), ":Quen:Fruit");
    // Banana and Lemon are both yellow. Key order reaches Banana first, at position 1 after Apple,
    // although no index on Colour is in use here.
    ASSERT_TRUE(byKey.locate("Colour", Value("yellow")));
    EXPECT_EQ(byKey.field("Name").asString(), "Banana");
    EXPECT_EQ(byKey.position(), 1u);
    // After a locate, next goes on in the cursor's order and not to the next match: Cherry is red.
    ASSERT_TRUE(byKey.next());
    EXPECT_EQ(byKey.field("Name").asString(), "Cherry");

    TCursor byColour;
    byColour.open(t.desktop(), ":Quen:Fruit", "ByColour");
    ASSERT_TRUE(byColour.locate("colour", Value("red")));
    EXPECT_EQ(byColour.field("Name").asString(), "Apple");
    EXPECT_FALSE(byColour.locate("Colour", Value("blue")));
    EXPECT_EQ(byColour.field("Name").asString(), "Apple");  // not moved
    EXPECT_FALSE(byColour.locate("Colour", Value("RED")));  // values compare exactly
}

TEST_P(CursorOn, LocatesNumbersAcrossValueKinds) {
    TCursor c;
    c.open(t.desktop(), ":Quen:Fruit");
    EXPECT_TRUE(c.locate("Weight", Value(std::int16_t(90))));
    EXPECT_EQ(c.field("Name").asString(), "Lemon");
    // The text is converted to the column's own kind before it is compared, so "8" finds the
    // number 8.
    EXPECT_TRUE(c.locate("Weight", Value("8")));
    EXPECT_EQ(c.field("Name").asString(), "Cherry");
    // A text that cannot become a number is a failure naming the field, not a plain "not found",
    // which would hide the mistake.
    EXPECT_THAT(failureOf([&] { c.locate("Weight", Value("heavy")); }), HasSubstr("Weight"));
}

TEST_P(CursorOn, FieldNamesIgnoreCaseAndUnknownFieldsFail) {
    TCursor c;
    c.open(t.desktop(), ":Quen:Fruit");
    EXPECT_EQ(c.field("NAME").asString(), "Apple");
    EXPECT_EQ(c.field("weight").kind(), ValueKind::SmallInt);
    EXPECT_EQ(c.field("weight").asInt(), 150);
    EXPECT_THAT(failureOf([&] { c.field("Price"); }), HasSubstr("has no field \"Price\""));
    // The two ways to read differ on an unknown name: field throws, while fieldValue returns false
    // and leaves the caller to decide.
    Value v;
    EXPECT_FALSE(c.fieldValue("Price", v));
    EXPECT_TRUE(c.fieldValue("colour", v));
    EXPECT_EQ(v.asString(), "red");
}

TEST_P(CursorOn, AMissingIndexFails) {
    TCursor c;
    std::string why = failureOf([&] { c.open(t.desktop(), ":Quen:Fruit", "ErrorIndex"); });
    EXPECT_THAT(why, HasSubstr("has no index \"ErrorIndex\""));
    // An open that fails on its index must not leave the cursor half open on the table.
    EXPECT_FALSE(c.isOpen());
}

TEST_P(CursorOn, AMissingTableFailsNamingIt) {
    TCursor c;
    EXPECT_THAT(failureOf([&] { c.open(t.desktop(), ":Quen:Vegetables"); }),
                HasSubstr("there is no table \":Quen:Vegetables\""));
}

TEST_P(CursorOn, NamesNeverReachOutsideTheAlias) {
    struct Case {
        const char* name;
        const char* why;
    } cases[] = {
        {":Quen:../Fruit", "outside its alias directory"},
        {":Quen:..", "outside its alias directory"},
        {":Quen:sub/Fruit", "outside its alias directory"},
        {":Quen:sub\\Fruit", "outside its alias directory"},
        {"/etc/passwd", "outside its alias directory"},
        {":Quen:C:Fruit", "outside its alias directory"},
        {":Elsewhere:Fruit", "no directory alias \"Elsewhere\""},
        {":Quen:", "names nothing"},
    };
    // The message must carry both the reason and the name just as it was given, so that the person
    // who typed it can find it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TCursor cursor;
        std::string why = failureOf([&] { cursor.open(t.desktop(), c.name); });
        EXPECT_THAT(why, HasSubstr(c.why));
        EXPECT_THAT(why, HasSubstr(c.name));
    }
    TCursor nul;
    // The explicit length of 12 takes in the zero byte and the three letters after it. As a plain
    // C string the name would end at ":Quen:Fr". The message must show the byte as an escape,
    // since the raw one could cut the text short.
    EXPECT_THAT(failureOf([&] { nul.open(t.desktop(), std::string_view(":Quen:Fr\0uit", 12)); }),
                AllOf(HasSubstr("outside its alias directory"), HasSubstr("Fr\\x00uit")));
}

TEST_F(Cursor, ALinkIsNoTable) {
    // The link points to a good table in the same directory, so only its being a link can be the
    // cause of the refusal.
    std::filesystem::create_symlink(t.dir() / "Fruit.db", t.dir() / "Linked.db");
    TCursor c;
    EXPECT_THAT(failureOf([&] { c.open(t.desktop(), "Linked"); }), HasSubstr("not a plain file"));
}

TEST_F(Cursor, ACorruptTableFileIsAClearFailure) {
    std::ofstream(t.dir() / "Broken.db") << std::string(4096, 'x');
    // SQLite takes a file of no bytes for an empty database. It therefore opens, and the failure
    // comes later, from the missing table, not from the file's format as with Broken.
    std::ofstream(t.dir() / "Empty.db");
    TCursor c;
    EXPECT_THAT(failureOf([&] { c.open(t.desktop(), "Broken"); }),
                HasSubstr("file is not a database"));
    EXPECT_THAT(failureOf([&] { c.open(t.desktop(), "Empty"); }),
                HasSubstr("holds no table \"data\""));
}

TEST_P(CursorOn, FieldTypesCrossIntoValues) {
    // One row has a value of each type and the other has none, so each type is read both filled
    // and blank. The date is written month first, so 01/13/1994 is 13 January.
    writeTable(tables.where(), "Types", R"({
      "columns": [{"name": "A", "type": "A5"}, {"name": "S", "type": "S"}, {"name": "I", "type": "I"},
                  {"name": "N", "type": "N"}, {"name": "D", "type": "D"}, {"name": "L", "type": "L"}],
      "rows": [["abc", -12, 100000, 2.5, "01/13/1994", true], [null, null, null, null, null, null]]})");
    TCursor c;
    c.open(t.desktop(), "Types");
    EXPECT_EQ(c.field("A").kind(), ValueKind::Text);
    EXPECT_EQ(c.field("S").kind(), ValueKind::SmallInt);
    EXPECT_EQ(c.field("S").asInt(), -12);
    EXPECT_EQ(c.field("I").kind(), ValueKind::LongInt);
    EXPECT_EQ(c.field("I").asInt(), 100000);
    EXPECT_EQ(c.field("N").asNumber(), 2.5);
    EXPECT_EQ(c.field("D").asDate(), makeDate(1994, 1, 13));
    EXPECT_EQ(c.field("L").kind(), ValueKind::Logical);
    EXPECT_TRUE(c.field("L").asLogical());
    ASSERT_TRUE(c.next());
    for (const char* f : {"A", "S", "I", "N", "D", "L"}) EXPECT_TRUE(c.field(f).isBlank()) << f;
    // Matches the second row, where the cursor already stands. The next locate has to go back to
    // the first row, which shows that a search covers the whole table and not just what follows
    // the current record.
    EXPECT_TRUE(c.locate("D", Value::blank()));
    // The text is turned into a date before comparing. Its two-digit year gives 1994 here, so it
    // equals the stored 13 January 1994.
    EXPECT_TRUE(c.locate("D", Value("1/13/94")));
    EXPECT_EQ(c.field("A").asString(), "abc");
}

TEST_P(CursorOn, EditsPostAndKeyViolationsAreReported) {
    TCursor c;
    c.open(t.desktop(), ":Quen:Fruit");
    EXPECT_THAT(failureOf([&] { c.setField("Weight", Value(1)); }), HasSubstr("not in edit mode"));
    c.edit();
    ASSERT_TRUE(c.locate("Name", Value("Plum")));
    c.setField("Name", Value("Apple"));
    // A duplicate key is reported by the return value and by keyViolation, not by a thrown
    // Failure, and the cursor stays on the changed record so that it can be corrected or
    // cancelled.
    EXPECT_FALSE(c.post());
    EXPECT_THAT(c.keyViolation(), HasSubstr("another record has the same Name"));
    EXPECT_TRUE(c.isModified());
    EXPECT_EQ(c.field("Name").asString(), "Apple");  // the change stays, unposted
    c.cancelRecord();
    EXPECT_EQ(c.field("Name").asString(), "Plum");
    // Elderberries has 12 letters and the field holds 10. The length is checked when the field is
    // set, before a post is tried, and the value is refused, not cut.
    EXPECT_THAT(failureOf([&] { c.setField("Name", Value("Elderberries")); }),
                HasSubstr("longer than the 10 characters"));
    c.setField("Name", Value("Damson"));
    EXPECT_TRUE(c.post());
    // The keys now run Apple, Banana, Cherry, Damson, Lemon. The record stood at 4 as Plum and
    // stands at 3 as Damson.
    EXPECT_EQ(c.position(), 3u);  // the record moved to its key's place

    TCursor other;
    other.open(t.desktop(), "Fruit");
    EXPECT_THAT(scanNames(other),
                ::testing::ElementsAre("Apple", "Banana", "Cherry", "Damson", "Lemon"));
}

// An edit loop posts at every move; the walk goes on from the posted record's place, which
// moves when the post changed a field the cursor orders by, and stays otherwise.
TEST_P(CursorOn, AnEditLoopWalksOnFromWherePostsLeaveTheRecord) {
    struct Case {
        const char* index;
        const char* field;
        std::vector<std::string> names;  // visited, one post each
        std::vector<std::string> after;  // the table in the cursor's order afterwards
    };
    const Case cases[] = {
        // Weight is in no order: every record is visited once.
        {"",
         "Weight",
         {"Apple", "Banana", "Cherry", "Lemon", "Plum"},
         {"Apple", "Banana", "Cherry", "Lemon", "Plum"}},
        {"ByColour",
         "Weight",
         {"Plum", "Apple", "Cherry", "Banana", "Lemon"},
         {"Plum", "Apple", "Cherry", "Banana", "Lemon"}},
        // A record turned "white" goes after the red ones, and the walk follows it there:
        // from Plum past Apple and Cherry straight to Banana.
        {"ByColour",
         "Colour",
         {"Plum", "Banana", "Lemon"},
         {"Apple", "Cherry", "Plum", "Banana", "Lemon"}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(std::string(k.index) + " " + k.field);
        // Written afresh because the case before has changed the weights or colours.
        writeTable(tables.where(), "Fruit", kFruit);
        TCursor c;
        c.open(t.desktop(), ":Quen:Fruit", k.index);
        c.edit();
        std::vector<std::string> visited;
        ASSERT_TRUE(c.first());
        // Nothing here calls post: next posts the pending change before it moves. The bound of ten
        // visits ends the loop should a posted record keep landing ahead of the walk and be met
        // again.
        do {
            visited.push_back(c.field("Name").asString());
            c.setField(k.field, std::string(k.field) == "Weight" ? Value(1) : Value("white"));
        } while (c.next() && visited.size() < 10);
        EXPECT_EQ(visited, k.names);
        EXPECT_TRUE(c.atEnd());
        TCursor other;
        other.open(t.desktop(), "Fruit", k.index);
        // In the last case Plum, Banana and Lemon all end up white. Plum still comes before
        // Banana, because ties keep the order in which the rows were written and do not follow the
        // Name key.
        EXPECT_EQ(scanNames(other), k.after);
    }
}

// A post that keeps the record's place still takes in what others wrote before it.
TEST_P(CursorOn, AnEditLoopSeesARecordInsertedElsewhereBeforeItsPost) {
    TCursor c;
    c.open(t.desktop(), ":Quen:Fruit");
    c.edit();
    ASSERT_TRUE(c.first());
    // The change stays pending while the other cursor inserts its record. It is the next call on
    // this cursor that posts it.
    c.setField("Weight", Value(1));
    TCursor other;
    other.open(t.desktop(), "Fruit");
    other.edit();
    other.insertRecord();
    other.setField("Name", Value("Avocado"));
    ASSERT_TRUE(other.post());
    ASSERT_TRUE(c.next());
    // Avocado sorts between Apple and Banana. A walk that kept the order it read before its post
    // would go straight to Banana.
    EXPECT_EQ(c.field("Name").asString(), "Avocado");
    EXPECT_EQ(c.position(), 1u);
}

TEST_P(CursorOn, ReadsFieldsOfTheFirstRecordsInOrderWithoutMoving) {
    TCursor c;
    c.open(t.desktop(), ":Quen:Fruit", "ByColour");
    // Puts the cursor on the last record first, so that rows read from the current record on would
    // differ from rows read from the beginning.
    ASSERT_TRUE(c.locate("Name", Value("Lemon")));
    auto names = [](const std::vector<std::vector<Value>>& rows) {
        std::vector<std::string> out;
        for (const auto& r : rows) out.push_back(r[0].asString() + "/" + r[1].asString());
        return out;
    };
    // The values in a row come in the order the fields were asked for, and the rows in the order
    // of ByColour, beginning at its first record.
    EXPECT_THAT(names(c.readFields({"name", "Weight"}, 3)),
                ::testing::ElementsAre("Plum/40", "Apple/150", "Cherry/8"));
    // Asking for more rows than the table has gives those there are and is no failure.
    EXPECT_EQ(c.readFields({"Name", "Colour"}, 100).size(), 5u);
    EXPECT_EQ(c.field("Name").asString(), "Lemon");
    EXPECT_THAT(failureOf([&] {
                    c.readFields({"Name", "Stone"}, 1);
                }),
                HasSubstr("has no field \"Stone\""));
}

TEST_P(CursorOn, InsertsAndDeletes) {
    TCursor c;
    c.open(t.desktop(), ":Quen:Fruit");
    c.edit();
    c.insertRecord();
    c.setField("Name", Value("Fig"));
    c.setField("Colour", Value("green"));
    ASSERT_TRUE(c.post());
    EXPECT_EQ(c.recordCount(), 6u);
    // The posted record is found at its key's place, after Apple, Banana and Cherry, not at the
    // end where it was added.
    EXPECT_EQ(c.position(), 3u);
    ASSERT_TRUE(c.locate("Name", Value("Lemon")));
    c.deleteRecord();
    EXPECT_EQ(c.field("Name").asString(), "Plum");  // the record that took its place
    // Plum is the last record, so none can move up into its place and the cursor steps back to
    // Fig.
    c.deleteRecord();
    EXPECT_EQ(c.field("Name").asString(), "Fig");  // the new last one
    EXPECT_EQ(c.recordCount(), 4u);
    c.close();

    TCursor again;
    again.open(t.desktop(), "Fruit");
    EXPECT_THAT(scanNames(again), ::testing::ElementsAre("Apple", "Banana", "Cherry", "Fig"));
}

TEST_P(CursorOn, AttachBindsToTheSameRecordAndMovesOnItsOwn) {
    TCursor a;
    a.open(t.desktop(), ":Quen:Fruit", "ByColour");
    ASSERT_TRUE(a.locate("Name", Value("Banana")));
    TCursor b;
    // Attaching takes over the record and the index as well, so the next call on b follows
    // ByColour from Banana to Lemon.
    b.attach(a);
    EXPECT_EQ(b.field("Name").asString(), "Banana");
    EXPECT_EQ(b.indexName(), "ByColour");
    ASSERT_TRUE(b.next());
    EXPECT_EQ(b.field("Name").asString(), "Lemon");
    // The cursors share the table but not their place: moving b has left a where it was.
    EXPECT_EQ(a.field("Name").asString(), "Banana");
    // A change through one is seen by the other.
    a.edit();
    a.setField("Weight", Value(121));
    ASSERT_TRUE(a.post());
    // Goes back from Lemon to Banana, which a has posted with 121 since b last stood on it.
    ASSERT_TRUE(b.prior());
    EXPECT_EQ(b.field("Weight").asInt(), 121);
}

// Taking and giving back a record's lock writes only the store's own bookkeeping: the
// table's readers, the editing cursor among them, keep what they read until a post.
TEST_P(CursorOn, ARecordLockIsNoChangeToTheTable) {
    TCursor reader;
    reader.open(t.desktop(), "Fruit");
    TCursor editor;
    editor.open(t.desktop(), "Fruit");
    editor.edit();
    // The first lock makes the file's table of locks, a change to its schema.
    editor.setField("Weight", Value(std::int16_t(150)));
    editor.cancelRecord();
    // These reads let both cursors take in the change that the first lock made to the schema.
    // Without them, the checks below could report that change instead of the effect of the second
    // lock.
    reader.field("Name");
    editor.field("Name");
    const std::uint64_t seen = reader.changes();
    editor.setField("Weight", Value(std::int16_t(151)));  // takes Apple's lock
    EXPECT_FALSE(reader.mayHaveChanged(false));
    EXPECT_FALSE(editor.mayHaveChanged(false));
    editor.cancelRecord();  // and gives it back
    EXPECT_FALSE(reader.mayHaveChanged(false));
    EXPECT_EQ(reader.field("Name").asString(), "Apple");
    // Reading a field after the lock came and went must not have counted as a change either, so
    // the counter still equals the value noted before.
    EXPECT_EQ(reader.changes(), seen);
    editor.setField("Weight", Value(std::int16_t(152)));
    ASSERT_TRUE(editor.post());
    EXPECT_TRUE(reader.mayHaveChanged(false)) << "a post is a change";
}

TEST_P(CursorOn, SeesChangesMadeThroughAnotherConnection) {
    TCursor reader;
    reader.open(t.desktop(), "Fruit");
    ASSERT_TRUE(reader.locate("Name", Value("Cherry")));
    EXPECT_EQ(reader.position(), 2u);
    TCursor writer;
    writer.open(t.desktop(), "Fruit");
    writer.edit();
    // The writer has not moved since it was opened, so it deletes the first record.
    writer.deleteRecord();  // Apple
    // The reader keeps its record, not its number: Cherry moves from 2 to 1 when Apple goes, with
    // no call on the reader to refresh it.
    EXPECT_EQ(reader.position(), 1u);
    EXPECT_EQ(reader.recordCount(), 4u);
    ASSERT_TRUE(writer.locate("Name", Value("Cherry")));
    writer.deleteRecord();
    EXPECT_EQ(reader.field("Name").asString(),
              "Lemon");  // its record went: the next took its place
}

TEST_F(Cursor, SeesAnUpdateAtTheNextFieldReadOrMove) {
    const std::string sql = "UPDATE data SET Weight = 9 WHERE Name = 'Cherry'";
    const auto file = t.dir() / "Fruit.db";
    struct Case {
        const char* writer;
        std::function<void()> write;
        bool seenAtFieldRead;  // else only at the next move
    } cases[] = {
        {"another cursor",
         [&] {
             TCursor w;
             w.open(t.desktop(), "Fruit");
             w.edit();
             ASSERT_TRUE(w.locate("Name", Value("Cherry")));
             w.setField("Weight", Value(9));
             ASSERT_TRUE(w.post());
         },
         true},
        {"another connection of this process",
         [&] { sql::Database(file, sql::Database::Mode::Open, "Fruit").exec(sql); }, true},
        // SQLite's own API, which counts no writes, stands in for another process.
        {"another process",
         [&] {
             sqlite3* db = nullptr;
             ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
             EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
             sqlite3_close(db);
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.writer);
        // Puts the weight back to 8, since each writer sets the same 9 and a leftover would pass
        // for a seen change.
        writeTable(t.dir(), "Fruit", kFruit);
        TCursor reader;
        reader.open(t.desktop(), "Fruit");
        ASSERT_TRUE(reader.locate("Name", Value("Cherry")));
        // Reading the old value first makes the reader hold it, so the 9 below can only come from
        // a later read.
        EXPECT_EQ(reader.field("Weight").asInt(), 8);
        c.write();
        // For a writer in another process nothing is claimed about a plain field read, only about
        // the move that follows.
        if (c.seenAtFieldRead) {
            EXPECT_EQ(reader.field("Weight").asInt(), 9);
        }
        // Steps away and back to Cherry. Whoever wrote the change, it must be visible after a
        // move.
        ASSERT_TRUE(reader.prior());
        ASSERT_TRUE(reader.next());
        EXPECT_EQ(reader.field("Name").asString(), "Cherry");
        EXPECT_EQ(reader.field("Weight").asInt(), 9);
    }
}

// Gives SQLite's own number for the record, or -1 when no record has the name. It is read through
// a separate connection, so the cursor under test is not involved.
std::int64_t rowidOf(const std::filesystem::path& file, const std::string& name) {
    sql::Database db(file, sql::Database::Mode::Open, "Fruit");
    sql::Statement s = db.prepare("SELECT rowid FROM data WHERE Name = ?1");
    s.bindText(1, name);
    return s.next() ? s.columnInt(0) : -1;
}

// Reads the file without a TCursor, so it also works on a file that a cursor refuses to open.
std::string weightsInFile(const std::filesystem::path& file) {
    sql::Database db(file, sql::Database::Mode::Open, "Fruit");
    sql::Statement s = db.prepare("SELECT Name, Weight FROM data ORDER BY Name");
    std::string out;
    while (s.next()) out += s.columnText(0) + "=" + std::to_string(s.columnInt(1)) + " ";
    return out;
}

TEST_P(CursorOn, APostOrDeleteChecksTheRecordIsStillTheOneRead) {
    // Lemon is the last record added, so SQLite gives its number to the next record added;
    // a database's record numbers are never given again.
    const bool reused = GetParam() == Store::Sqlite;
    // Lemon goes and Quince is added in one go. Where the record number is used again, a check by
    // number alone would take Quince for the record that was read.
    const std::string replace =
        "DELETE FROM {T} WHERE \"Name\" = 'Lemon';"
        "INSERT INTO {T} (\"Name\", \"Colour\", \"Weight\") VALUES ('Quince', 'green', 300)";
    const std::string reweigh = "UPDATE {T} SET \"Weight\" = 91 WHERE \"Name\" = 'Lemon'";
    struct Case {
        const char* name;
        std::string elsewhere;
        bool deleting;        // else a post of Weight = 1, begun before the other write
        const char* failure;  // "" when the change goes through
        const char* shownName;
        int shownWeight;
        const char* table;
    } cases[] = {
        {"post: deleted, another record added", replace, false,
         reused ? "cannot be posted: it was changed or replaced by another user"
                : "cannot be posted: it was deleted by another user",
         reused ? "Quince" : "Plum", reused ? 300 : 40,
         "Apple=150 Banana=120 Cherry=8 Plum=40 Quince=300 "},
        {"post: deleted", "DELETE FROM {T} WHERE \"Name\" = 'Lemon'", false,
         "cannot be posted: it was deleted by another user", "Plum", 40,
         "Apple=150 Banana=120 Cherry=8 Plum=40 "},
        {"post: changed", reweigh, false, "cannot be posted: it was changed or replaced", "Lemon",
         91, "Apple=150 Banana=120 Cherry=8 Lemon=91 Plum=40 "},
        {"post: another record changed", "UPDATE {T} SET \"Weight\" = 41 WHERE \"Name\" = 'Plum'",
         false, "", "Lemon", 1, "Apple=150 Banana=120 Cherry=8 Lemon=1 Plum=41 "},
        {"delete: deleted, another record added", replace, true,
         reused ? "cannot be deleted: it was changed or replaced by another user"
                : "cannot be deleted: it was deleted by another user",
         reused ? "Quince" : "Plum", reused ? 300 : 40,
         "Apple=150 Banana=120 Cherry=8 Plum=40 Quince=300 "},
        // Deleted only as it now stands, once asked again (a table frame asks its person).
        {"delete: a field other than the key changed", reweigh, true,
         "cannot be deleted: it was changed or replaced", "Lemon", 91,
         "Apple=150 Banana=120 Cherry=8 Lemon=91 Plum=40 "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeTable(tables.where(), "Fruit", kFruit);
        TCursor cur;
        cur.open(t.desktop(), "Fruit");
        cur.edit();
        ASSERT_TRUE(cur.locate("Name", Value("Lemon")));
        EXPECT_EQ(cur.position(), 3u);  // where a record that goes is followed by Plum
        // The edit begins before the other write, so the cursor has read Lemon with its weight of
        // 90 and has to notice at the post that this no longer holds.
        if (!c.deleting) cur.setField("Weight", Value(1));
        runElsewhere(c.elsewhere);
        // A failed ASSERT_TRUE leaves only this lambda and not the test, so the checks on the
        // returned text still run.
        std::string failure = failureOf([&] {
            if (c.deleting)
                cur.deleteRecord();
            else
                ASSERT_TRUE(cur.post());
        });
        // An empty expected text means that the write must go through: a change to Plum alone is
        // no reason to refuse a post of Lemon.
        if (*c.failure) {
            EXPECT_THAT(failure, AllOf(HasSubstr("Fruit"), HasSubstr(c.failure),
                                       HasSubstr("nothing was written")));
            EXPECT_FALSE(cur.isModified());
            // A record still there keeps what each side holds, for a merge.
            const bool present = std::string(c.failure).find("changed") != std::string::npos;
            // Both "changed" and "changed or replaced" mean that a record with that number is
            // still there. Only then is there a stored side to set against the one first read.
            ASSERT_EQ(cur.conflict().has_value(), present);
            if (present) {
                // Index 2 is Weight. For the changed record, began holds 90, stored 91 and mine 1.
                // A delete has no values of its own, so mine is empty.
                EXPECT_EQ(cur.conflict()->began.at(2), Value(90));
                EXPECT_EQ(cur.conflict()->stored.at(2), Value(c.shownWeight));
                EXPECT_EQ(cur.conflict()->mine.empty(), c.deleting);
                if (!c.deleting) {
                    EXPECT_EQ(cur.conflict()->mine.at(2), Value(1));
                }
            }
            // A post over a record that went keeps the whole record it would have written.
            const bool gone = !present && !c.deleting;
            ASSERT_EQ(cur.deletedElsewhere().has_value(), gone);
            if (gone) {
                // The name was not edited, yet it is kept beside the new weight, so the record
                // could be added again from this alone.
                EXPECT_EQ(cur.deletedElsewhere()->at(0), Value("Lemon"));
                EXPECT_EQ(cur.deletedElsewhere()->at(2), Value(1));
            }
        } else {
            EXPECT_EQ(failure, "(no failure)");
        }
        // Once Lemon is gone the cursor shows what now stands at position 3, which is Plum. Where
        // Quince was given Lemon's number, it shows Quince instead.
        EXPECT_EQ(cur.field("Name").asString(), c.shownName);
        EXPECT_EQ(cur.field("Weight").asInt(), c.shownWeight);
        // Shows that a refused change left no trace in the table, and that an accepted one changed
        // only its own record.
        EXPECT_EQ(weights(), c.table);
        cur.close();  // nothing left to post
    }
}

// The writes of another connection of this process are counted as this process's own.
TEST_F(Cursor, APostChecksTheRecordAgainstAnotherConnectionsWrites) {
    const auto file = t.dir() / "Fruit.db";
    TCursor cur;
    cur.open(t.desktop(), "Fruit");
    cur.edit();
    ASSERT_TRUE(cur.locate("Name", Value("Lemon")));
    // Noted before Lemon is deleted, to be compared with the number that Quince receives.
    const std::int64_t lemon = rowidOf(file, "Lemon");
    cur.setField("Weight", Value(1));
    sql::Database(file, sql::Database::Mode::Open, "Fruit")
        .exec(
            "DELETE FROM data WHERE Name = 'Lemon';"
            "INSERT INTO data (Name, Colour, Weight) VALUES ('Quince', 'green', 300)");
    // The test rests on Quince having Lemon's number. With another number the post would meet a
    // deleted record and not a replaced one, so the test stops here if that does not hold.
    ASSERT_EQ(rowidOf(file, "Quince"), lemon);
    EXPECT_THAT(failureOf([&] { ASSERT_TRUE(cur.post()); }),
                HasSubstr("cannot be posted: it was changed or replaced by another user"));
    EXPECT_EQ(cur.field("Name").asString(), "Quince");
    // Only the other connection's two writes are in the file: Quince keeps 300, and the pending
    // weight of 1 was not put on it.
    EXPECT_EQ(weightsInFile(file), "Apple=150 Banana=120 Cherry=8 Plum=40 Quince=300 ");
}

TEST_F(Cursor, AFileHoldingMoreThanItsTableAndIndexesIsRefused) {
    struct Case {
        const char* added;
        const char* named;
    } cases[] = {
        {"CREATE TRIGGER wipe AFTER UPDATE ON data BEGIN DELETE FROM data; END",
         "the trigger \"wipe\""},
        {"CREATE TRIGGER stamp BEFORE INSERT ON data BEGIN SELECT 1; END", "the trigger \"stamp\""},
        {"CREATE VIEW everything AS SELECT * FROM data", "the view \"everything\""},
        {"CREATE TABLE other (x)", "the table \"other\""},
        {"CREATE TABLE other (x); CREATE INDEX byX ON other (x)", "\"other\""},
    };
    const auto file = t.dir() / "Fruit.db";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.added);
        // A new file for each case, so that the object named in the message can only be the one
        // this case added.
        writeTable(t.dir(), "Fruit", kFruit);
        runInFile(file, c.added);
        TCursor cur;
        // The message has to name the table, its file and the object that is in the way, so that
        // the person can tell what to remove.
        EXPECT_THAT(failureOf([&] { cur.open(t.desktop(), "Fruit"); }),
                    AllOf(HasSubstr("the table \"Fruit\""), HasSubstr("Fruit.db"),
                          HasSubstr("is refused"), HasSubstr(c.named)));
        EXPECT_FALSE(cur.isOpen());
        // Refusing the file must leave its rows alone. This is read past the cursor, which will
        // not open the file.
        EXPECT_EQ(weightsInFile(file), "Apple=150 Banana=120 Cherry=8 Lemon=90 Plum=40 ");
    }
    // The fixture's own secondary index is part of the table.
    writeTable(t.dir(), "Fruit", kFruit);
    TCursor cur;
    cur.open(t.desktop(), "Fruit", "ByColour");
    EXPECT_TRUE(cur.isOpen());
}

TEST_F(Cursor, WalksAnIndexOfMixedDirectionsAndCollationsAsTheFileOrdersIt) {
    const auto file = t.dir() / "Fruit.db";
    // The six rows are chosen for the index: RED and red are equal without regard to case, Grape
    // has no weight, and two records have no colour. Colour runs downwards and Weight upwards, so
    // the two columns cannot be walked by one plain comparison.
    runInFile(file,
              "INSERT INTO data (Name, Colour, Weight) VALUES ('Fig', NULL, 5), ('Kiwi', '', 6),"
              " ('Lime', NULL, 7), ('Date', 'RED', 8), ('Grape', 'Purple', NULL), ('Pear', 'red',"
              " 150); CREATE INDEX Mixed ON data (Colour COLLATE NOCASE DESC, Weight)");
    std::vector<std::string> order;
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    // The expected order is asked of SQLite itself, with rowid settling the ties. Cherry and Date,
    // both red with weight 8, come in that order because Cherry was written first. Records without
    // a colour come last, as SQLite ranks NULL lowest and this column descends.
    ASSERT_EQ(sqlite3_prepare_v2(db,
                                 "SELECT Name FROM data ORDER BY Colour COLLATE NOCASE DESC, "
                                 "Weight, rowid",
                                 -1, &stmt, nullptr),
              SQLITE_OK);
    // The text belongs to the statement and lasts only until the next step, so each name is copied
    // into a string at once.
    while (sqlite3_step(stmt) == SQLITE_ROW)
        order.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
    // The statement must be finalized first, because sqlite3_close refuses to close a connection
    // that still has one.
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    // Five rows from the fixture and six added here. A query that broke off early would otherwise
    // give a short order to compare with.
    ASSERT_EQ(order.size(), 11u);
    TCursor c;
    c.open(t.desktop(), "Fruit", "Mixed");
    expectWalks(c, order);
}

}  // namespace
}  // namespace quen
