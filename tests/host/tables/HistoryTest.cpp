// Every record's history, on every store: a row for each insert, post and delete in the
// change's own transaction, restores, changes made outside Quen, and a history that cannot be
// written refusing the change.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

#include "host/core/Constants.h"
#include "host/core/Failure.h"
#include "host/tables/History.h"
#include "host/tables/TCursor.h"
#include "host/tables/TableStore.h"
#include "tests/support/DesktopOnStore.h"
#include "tests/support/TableStores.h"
#include "tests/support/Tables.h"

namespace quen {
namespace {

using ::testing::HasSubstr;
using testing::kStores;
using testing::Store;
using testing::storeName;
using testing::writeTable;

// Name is the key, so a record's history is found under a JSON key such as ["Apple"]. Apple comes
// first, and several tests post to the record a newly opened cursor rests on without locating it,
// so a row that sorts ahead of Apple would change what they test. Only Apple has a Picked date,
// which the whole-record and restore checks need.
constexpr const char* kFruit = R"({
  "columns": [{"name": "Name", "type": "A10"}, {"name": "Weight", "type": "S"},
              {"name": "Picked", "type": "D"}],
  "key": ["Name"],
  "rows": [["Apple", 150, "05/12/2010"], ["Banana", 120, null], ["Cherry", 8, null]]})";

// The desktop's tables, through a context of their own: a connection of its own, and the
// history options a test gives.
class OwnContext : public TableContext {
  public:
    OwnContext(const TableContext& tables, HistoryOptions options)
        : tables_(tables), options_(std::move(options)) {}
    std::pair<std::filesystem::path, std::string> resolveName(
        std::string_view name) const override {
        return tables_.resolveName(name);
    }
    std::pair<AliasTarget, std::string> resolveTableName(std::string_view name) const override {
        return tables_.resolveTableName(name);
    }
    HistoryOptions historyOptions() const override { return options_; }

  private:
    // Held by reference, so the wrapped context must outlive this one and every cursor opened on
    // it.
    const TableContext& tables_;
    HistoryOptions options_;
};

class History_ : public testing::DesktopOnStore {
  protected:
    void SetUp() override {
        // Returning here leaves no Fruit table but does not end the test, which is why each test
        // body first asks tables.available().
        if (!useStore("Quen")) return;
        writeTable(tables.where(), "Fruit", kFruit);
    }
    // Reads the stored rows of the whole table through a new cursor, then keeps those whose key
    // text matches exactly; an empty key keeps them all. The filter preserves order, and the tests
    // rely on that order when they take front(), back() or an index as oldest or newest.
    std::vector<HistoryRow> rowsOf(const std::string& key = {}) {
        TCursor c;
        c.open(t.desktop(), "Fruit");
        auto all = c.historyOf(std::nullopt);
        if (key.empty()) return all;
        std::erase_if(all, [&](const HistoryRow& r) { return r.key != key; });
        return all;
    }
    // Opens its own cursor, so it sees what is stored and not an unposted value held by the cursor
    // under test. A record that does not exist gives "(none)", which is also what the delete case
    // expects.
    std::string weightOf(const std::string& name) {
        TCursor c;
        c.open(t.desktop(), "Fruit");
        if (!c.locate("Name", Value(name))) return "(none)";
        return std::to_string(c.field("Weight").asInt());
    }
};

INSTANTIATE_TEST_SUITE_P(Stores, History_, kStores, storeName);

// One change of each kind, as a person makes it through a cursor.
struct Change {
    const char* what;
    HistoryAction action;
    const char* name;  // of the record changed
    std::function<void(TCursor&)> make;
    // Empty where the change has no such side: an insert has no before, a delete no after.
    std::optional<std::string> before;  // the Weight before and after, in the JSON rows
    std::optional<std::string> after;
    const char* weightAfter;  // of the key's record, once the change landed
};

// Each change touches a different record, so one loop can run them all on the same table and still
// expect exactly one row per key. The ASSERTs inside the lambdas return from the lambda alone; the
// calling test goes on to its own checks.
const std::vector<Change>& changes() {
    static const std::vector<Change> all = {
        {"an insert", HistoryAction::Insert, "Fig",
         [](TCursor& c) {
             c.insertRecord();
             c.setField("Name", Value("Fig"));
             c.setField("Weight", Value(50));
             ASSERT_TRUE(c.post());
         },
         std::nullopt, "50", "50"},
        {"a post", HistoryAction::Post, "Apple",
         [](TCursor& c) {
             ASSERT_TRUE(c.locate("Name", Value("Apple")));
             c.setField("Weight", Value(160));
             ASSERT_TRUE(c.post());
         },
         "150", "160", "160"},
        {"a delete", HistoryAction::Delete, "Banana",
         [](TCursor& c) {
             ASSERT_TRUE(c.locate("Name", Value("Banana")));
             c.deleteRecord();
         },
         "120", std::nullopt, "(none)"},
    };
    return all;
}

// Cuts the Weight out of a row's JSON as text, up to the next comma or closing brace: from
// "Weight": 150, it gives 150. That suits numbers and null, but a string value holding a comma
// would be cut short. A missing record stays nullopt, distinct from a record without the field.
std::optional<std::string> weightIn(const std::optional<std::string>& json) {
    if (!json) return std::nullopt;
    auto at = json->find("\"Weight\":");
    if (at == std::string::npos) return "(no weight)";
    // The length of the searched text, quotes and colon included.
    at += 9;
    while ((*json)[at] == ' ') ++at;
    return json->substr(at, json->find_first_of(",}", at) - at);
}

TEST_P(History_, EachChangeLeavesOneRowWithWhoWhenAndTheValuesBeforeAndAfter) {
    if (!tables.available()) return;
    t.desktop().setPerson("ann");
    for (const Change& change : changes()) {
        SCOPED_TRACE(change.what);
        TCursor c;
        c.open(t.desktop(), "Fruit");
        c.edit();
        // Taken before the change, so that the row's time must fall between this and a second
        // reading afterwards. The bounds are inclusive, as both readings may equal the row's time.
        std::string from = historyTime();
        change.make(c);
        EXPECT_EQ(weightOf(change.name), change.weightAfter);
        auto rows = rowsOf("[\"" + std::string(change.name) + "\"]");
        ASSERT_EQ(rows.size(), 1u);
        const HistoryRow& row = rows.front();
        EXPECT_EQ(row.table, "Fruit");
        EXPECT_EQ(row.action, historyActionName(change.action));
        EXPECT_EQ(row.person, "ann");
        EXPECT_GE(row.time, from);
        EXPECT_LE(row.time, historyTime());
        EXPECT_EQ(weightIn(row.before), change.before);
        EXPECT_EQ(weightIn(row.after), change.after);
    }
    // A whole record goes in, dates as the stores hold them.
    auto apple = rowsOf(R"(["Apple"])");
    ASSERT_EQ(apple.size(), 1u);
    TCursor c;
    c.open(t.desktop(), "Fruit");
    // The cursor's fields supply the column types, so 150 comes back as a 16-bit integer and
    // 05/12/2010 as the date May 12. The before side of the post still holds 150, not the 160 that
    // replaced it.
    EXPECT_EQ(recordFromJson(c.fields(), *apple.front().before),
              (std::vector<Value>{Value("Apple"), Value(std::int16_t{150}),
                                  Value(Date{std::chrono::year{2010} / 5 / 12})}));
}

// No person is set here, so the row must fall back to a name built from the process id. Only the
// part up to the dot is checked.
TEST_P(History_, NoOneLoggedInIsNamedByTheSession) {
    if (!tables.available()) return;
    TCursor c;
    c.open(t.desktop(), "Fruit");
    c.edit();
    c.setField("Weight", Value(151));
    ASSERT_TRUE(c.post());
    auto rows = rowsOf();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_THAT(rows.front().person,
                ::testing::StartsWith("session " + std::to_string(::getpid()) + "."));
}

// A process ended between a change's statement and its history row's leaves neither.
TEST_P(History_, AProcessKilledBetweenTheChangeAndItsRowLeavesNeither) {
    if (!tables.available()) return;
    for (const Change& change : changes()) {
        SCOPED_TRACE(change.what);
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The hook kills the process with SIGKILL, which cannot be caught, so no destructor or
            // rollback code runs in the child. Only the store itself can discard the half-done
            // transaction.
            OwnContext killing(t.desktop(), {true, [] { ::kill(::getpid(), SIGKILL); }});
            TCursor c;
            c.open(killing, "Fruit");
            c.edit();
            change.make(c);
            ::_exit(3);  // the hook never ran
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // Had the hook not run, the child would have exited with 3 and the message would show it.
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended with " << WEXITSTATUS(status);
        // Checked after each child, so a leftover row is traced to the change that caused it.
        EXPECT_TRUE(rowsOf().empty());
    }
    // Nothing of the changes landed.
    EXPECT_EQ(weightOf("Apple"), "150");
    EXPECT_EQ(weightOf("Banana"), "120");
    EXPECT_EQ(weightOf("Fig"), "(none)");
}

TEST_P(History_, RestoreBringsBackAnOldValueAndADeletedRecordAsChangesOfTheirOwn) {
    if (!tables.available()) return;
    TCursor c;
    c.open(t.desktop(), "Fruit");
    c.edit();
    ASSERT_TRUE(c.locate("Name", Value("Apple")));
    c.setField("Weight", Value(160));
    ASSERT_TRUE(c.post());
    c.setField("Weight", Value(170));
    ASSERT_TRUE(c.post());
    ASSERT_TRUE(c.locate("Name", Value("Banana")));
    c.deleteRecord();
    // A field the restored changes did not touch, changed since by another program.
    tables.runElsewhere("Fruit", "UPDATE {T} SET \"Picked\" = NULL WHERE \"Name\" = 'Apple'");

    // The order matters, as the third case restores a row the first one wrote. Apple starts with
    // rows 0 (150 to 160) and 1 (160 to 170). Restoring row 0 brings back 150 and adds row 2 (170
    // to 150), making 3; restoring row 2 brings back 170 and makes 4. Banana has its delete, then
    // the restore, making 2.
    struct Case {
        const char* what;
        const char* name;
        std::size_t row;  // which of the key's rows is restored
        const char* weight;
        std::size_t rows;  // the key's rows after it
    } cases[] = {
        {"the value before the first post", "Apple", 0, "150", 3},
        {"the record deleted", "Banana", 0, "120", 2},
        {"a restore undone by restoring it", "Apple", 2, "170", 4},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        TCursor r;
        r.open(t.desktop(), "Fruit");
        const std::string key = "[\"" + std::string(k.name) + "\"]";
        r.restore(rowsOf(key).at(k.row));
        auto rows = rowsOf(key);
        ASSERT_EQ(rows.size(), k.rows);
        EXPECT_EQ(rows.back().action, "restore");
        EXPECT_EQ(weightOf(k.name), k.weight);
    }
    TCursor apple;
    apple.open(t.desktop(), "Fruit");
    ASSERT_TRUE(apple.locate("Name", Value("Apple")));
    // The restored row's before side still holds the 2010 date, so a restore that wrote the whole
    // record back would fail here.
    EXPECT_TRUE(apple.field("Picked").isBlank()) << "the other program's change stays";
    // What cannot be restored changes nothing.
    TCursor r;
    r.open(t.desktop(), "Fruit");
    ASSERT_TRUE(r.locate("Name", Value("Cherry")));
    r.edit();
    r.insertRecord();
    r.setField("Name", Value("Fig"));
    ASSERT_TRUE(r.post());
    // Counted after Fig's insert, so that an equal count later shows the refused restore added no
    // row.
    const std::size_t before = rowsOf().size();
    EXPECT_THAT(
        [&] {
            // Turns the exception into text, so a restore that wrongly succeeds fails the match
            // with "(restored)".
            try {
                r.restore(rowsOf(R"(["Fig"])").front());
            } catch (const Failure& f) {
                return std::string(f.what());
            }
            return std::string("(restored)");
        }(),
        HasSubstr("before it was added"));
    EXPECT_EQ(rowsOf().size(), before);
}

TEST_P(History_, ChangesOutsideQuenShowBetweenTheRowsAndAfterTheLast) {
    if (!tables.available()) return;
    TCursor c;
    c.open(t.desktop(), "Fruit");
    c.edit();
    ASSERT_TRUE(c.locate("Name", Value("Apple")));
    c.setField("Weight", Value(160));
    ASSERT_TRUE(c.post());
    tables.runElsewhere("Fruit", "UPDATE {T} SET \"Weight\" = 165 WHERE \"Name\" = 'Apple'");

    // Uses the cursor's history() for one record, which adds the outside changes, where rowsOf
    // gives stored rows. A new cursor each time reads the record as it now stands: the last row
    // ends at 160 but the record holds 165, hence "outside 160>165".
    auto actions = [&] {
        TCursor a;
        a.open(t.desktop(), "Fruit");
        EXPECT_TRUE(a.locate("Name", Value("Apple")));
        std::vector<std::string> out;
        for (const auto& row : a.history())
            out.push_back(row.action + " " + weightIn(row.before).value_or("-") + ">" +
                          weightIn(row.after).value_or("-"));
        return out;
    };
    // Found when the record is next read, as it now stands.
    EXPECT_THAT(actions(), ::testing::ElementsAre("post 150>160", "outside 160>165"));
    // Located again so that the post starts from the other program's 165, which becomes its before
    // value.
    ASSERT_TRUE(c.locate("Name", Value("Apple")));
    c.setField("Weight", Value(170));
    ASSERT_TRUE(c.post());
    // And between the rows once Quen changed it again.
    EXPECT_THAT(actions(),
                ::testing::ElementsAre("post 150>160", "outside 160>165", "post 165>170"));
}

TEST_P(History_, AHistoryThatCannotBeWrittenRefusesTheChange) {
    if (!tables.available()) return;
    // A history table of another shape than Quen's.
    if (GetParam() == Store::Sqlite)
        tables.runElsewhere("Fruit", "CREATE TABLE quen_history (x INTEGER)");
    else
        tables.runElsewhere("Fruit", "CREATE TABLE quen_history (x integer)");
    TCursor c;
    c.open(t.desktop(), "Fruit");
    c.edit();
    c.setField("Weight", Value(160));
    // Stays 0, with an empty message, if the post does not throw, so the checks below then fail.
    int code = 0;
    std::string said;
    try {
        (void)c.post();
    } catch (const Failure& f) {
        code = f.code();
        said = f.what();
    }
    EXPECT_TRUE(isStoreFault(code)) << code;
    EXPECT_THAT(said, HasSubstr("the change is refused, as its history cannot be written"));
    EXPECT_TRUE(c.isModified());  // kept, to post once the history can be written
    EXPECT_EQ(weightOf("Apple"), "150");
}

TEST_P(History_, OldRowsAreDropped) {
    if (!tables.available()) return;
    TCursor c;
    c.open(t.desktop(), "Fruit");
    c.edit();
    c.setField("Weight", Value(160));
    ASSERT_TRUE(c.post());
    EXPECT_EQ(dropStoredHistory(tables.where(), historyTimeDaysAgo(1)), 0u);
    EXPECT_EQ(rowsOf().size(), 1u);
    // A negative count puts the cutoff a day ahead, so the row just written counts as old; the
    // cutoff a day back above spares it.
    EXPECT_EQ(dropStoredHistory(tables.where(), historyTimeDaysAgo(-1)), 1u);
    EXPECT_TRUE(rowsOf().empty());
}

TEST_P(History_, TheTriggerRecordsAnotherProgramsUpdateOnPostgresAlone) {
    if (!tables.available()) return;
    TCursor c;
    c.open(t.desktop(), "Fruit");
    if (GetParam() == Store::Sqlite) {
        try {
            c.installHistoryTrigger();
            ADD_FAILURE() << "a table file took a trigger";
        } catch (const Failure& f) {
            EXPECT_THAT(f.what(), HasSubstr("takes no trigger"));
        }
        return;
    }
    c.installHistoryTrigger();
    c.installHistoryTrigger();  // again, as after a rebuild: no second trigger
    tables.runElsewhere("Fruit", "UPDATE {T} SET \"Weight\" = 165 WHERE \"Name\" = 'Apple'");
    // Quen's own change is written once, by Quen, with its person.
    c.edit();
    ASSERT_TRUE(c.locate("Name", Value("Apple")));
    c.setField("Weight", Value(170));
    ASSERT_TRUE(c.post());
    auto rows = rowsOf(R"(["Apple"])");
    // A third row would mean the trigger had also recorded Quen's own post, or had been installed
    // twice.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].action, "outside");
    EXPECT_FALSE(rows[0].person.empty());
    EXPECT_EQ(weightIn(rows[0].before), "150");
    EXPECT_EQ(weightIn(rows[0].after), "165");
    EXPECT_EQ(rows[1].action, "post");
    EXPECT_EQ(weightIn(rows[1].before), "165");
    // Between them nothing is missing, so the record's history shows no gap.
    ASSERT_TRUE(c.locate("Name", Value("Apple")));
    // The first row ends at 165 and the second begins there, so history() has no outside change to
    // add to the two stored rows.
    EXPECT_EQ(c.history().size(), 2u);
    // The trigger's rows restore as Quen's do.
    c.restore(rows[0]);
    EXPECT_EQ(weightOf("Apple"), "150");
}

TEST_P(History_, AContextThatKeepsNoHistoryWritesNone) {
    if (!tables.available()) return;
    OwnContext none(t.desktop(), {false, {}});
    TCursor c;
    c.open(none, "Fruit");
    c.edit();
    c.setField("Weight", Value(160));
    ASSERT_TRUE(c.post());
    // Read through the desktop's own context, not the one with history turned off, so an empty
    // result means nothing was stored.
    EXPECT_TRUE(rowsOf().empty());
}

}  // namespace
}  // namespace quen
