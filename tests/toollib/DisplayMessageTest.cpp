// The message service: dialog and error lookups in the Message table, type codes, answers.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>

#include "host/core/Failure.h"
#include "host/desktop/Form.h"
#include "host/desktop/Method.h"
#include "host/tables/StoreCounters.h"
#include "host/tables/TCursor.h"
#include "tests/support/QueuedInput.h"
#include "tests/support/Tables.h"
#include "tests/support/TestDesktop.h"
#include "toollib/MessageService.h"
#include "toollib/Tesmid.h"

namespace quen {
namespace {

using ::testing::HasSubstr;
using testing::QueuedInput;
using testing::TestDesktop;
using testing::writeTable;

// Keyed on DialogId and ErrorId, so the table's own order differs from the order the rows
// were written in, and ErrorIndex keeps ties in the order they were written.
constexpr const char* kMessages = R"({
  "columns": [{"name": "DialogId", "type": "A20"}, {"name": "ErrorId", "type": "S"},
              {"name": "DialogType", "type": "A3"}, {"name": "TitleText", "type": "A40"},
              {"name": "MessageText", "type": "A80"}],
  "key": ["DialogId", "ErrorId"],
  "indexes": [{"name": "ErrorIndex", "columns": ["ErrorId"]}],
  "rows": [
    ["Ask", 0, "Q", "Question", "Go on?"],
    ["Three", 0, "YNC", "Three ways", "Save first?"],
    ["Again", 0, "RC", "Retry", "Try again?"],
    ["Fault", 0, "ARI", "Fault", "What now?"],
    ["Note", 0, "I", "Note", "Just so you know."],
    ["Halt", 0, "S", "Halt", "Stopped."],
    ["Lower", 0, "q", "Lower", "Lower case q."],
    ["Other", 0, "X", "Other", "Unknown type."],
    ["NoType", 0, null, "None", "No type at all."],
    ["Twin", 5, "Q", "Twin written first", "later in key order"],
    ["Twin", 2, "Q", "Twin written second", "first in key order"],
    ["zeta", 700, "I", "Error zeta", "written first"],
    ["alpha", 700, "I", "Error alpha", "written second"],
    ["Broken", 701, "Q", "Broken error", "Answer me."]
  ]})";

class DisplayMessage : public ::testing::Test {
  protected:
    void SetUp() override {
        writeTable(t.dir(), "Message", kMessages);
        t.desktop().addModule(tesmidModule());
        t.desktop().setInput(&input);
        tesmid.open(t.desktop(), ":Quen:Tesmid");
    }
    std::string call(const char* id, bool isError = false, int errorId = 0) {
        return tesmid
            .call("DisplayMessage",
                  {Value(id), Value(isError), Value(static_cast<std::int16_t>(errorId))})
            .asString();
    }
    // The dialog lines the calls added to the transcript.
    std::vector<std::string> dialogs() {
        std::vector<std::string> out;
        for (const auto& l : t.desktop().transcript().lines())
            if (l.rfind("dialog ", 0) == 0) out.push_back(l);
        return out;
    }
    TestDesktop t;
    QueuedInput input;
    Library tesmid;
};

TEST_F(DisplayMessage, TypeCodesPickTheDialogAndTheResult) {
    struct Case {
        const char* id;
        const char* answer;  // nullptr: no dialog is shown
        const char* dialog;
        const char* result;
    } cases[] = {
        {"Ask", "Yes", "dialog question \"Question\" \"Go on?\"", "Yes"},
        {"Ask", "No", "dialog question \"Question\" \"Go on?\"", "No"},
        {"Three", "Cancel", "dialog yesnocancel \"Three ways\" \"Save first?\"", "Cancel"},
        {"Again", "Retry", "dialog retrycancel \"Retry\" \"Try again?\"", "Retry"},
        {"Fault", "Ignore", "dialog abortretryignore \"Fault\" \"What now?\"", "Ignore"},
        {"Note", "OK", "dialog info \"Note\" \"Just so you know.\"", ""},
        {"Halt", "OK", "dialog stop \"Halt\" \"Stopped.\"", ""},
        {"Lower", nullptr, nullptr, ""},
        {"Other", nullptr, nullptr, ""},
        {"NoType", nullptr, nullptr, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        std::size_t before = dialogs().size();
        if (c.answer) input.answer(c.answer);
        EXPECT_EQ(call(c.id), c.result);
        auto shown = dialogs();
        if (c.dialog) {
            ASSERT_EQ(shown.size(), before + 1);
            EXPECT_EQ(shown.back(), c.dialog);
        } else {
            EXPECT_EQ(shown.size(), before);
        }
        EXPECT_TRUE(input.empty());
    }
}

TEST_F(DisplayMessage, AMissingDialogIsReported) {
    struct Case {
        const char* name;
        const char* id;
        const char* dialog;
    } cases[] = {
        {"absent", "Nope",
         "dialog stop \"Message not found\" \"The Dialog Nope Could not be found \""},
        {"empty", "", "dialog stop \"Message not found\" \"The Dialog  Could not be found \""},
        // Longer than DialogId's 20 characters, so no record can hold it.
        {"over-long", "AskAskAskAskAskAskAsk",
         "dialog stop \"Message not found\" \"The Dialog AskAskAskAskAskAskAsk Could not be "
         "found \""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        input.answer("OK");
        EXPECT_EQ(call(c.id), "");
        EXPECT_EQ(dialogs().back(), c.dialog);
        EXPECT_TRUE(input.empty());
    }
}

TEST_F(DisplayMessage, AMissingErrorShowsNothing) {
    EXPECT_EQ(call("", true, 999), "");
    EXPECT_TRUE(dialogs().empty());
}

TEST_F(DisplayMessage, DuplicatesGiveTheFirstInTheirLookupsOrder) {
    input.answers({"Yes", "OK"});
    EXPECT_EQ(call("Twin"), "Yes");
    EXPECT_EQ(call("", true, 700), "");
    EXPECT_THAT(dialogs(), ::testing::ElementsAre(
                               "dialog question \"Twin written second\" \"first in key order\"",
                               "dialog info \"Error zeta\" \"written first\""));
}

TEST_F(DisplayMessage, AnErrorLookupIgnoresTheDialogId) {
    EXPECT_EQ(call("Ask", true, 999), "");
    EXPECT_TRUE(dialogs().empty());
    input.answer("No");
    EXPECT_EQ(call("Ask", true, 701), "No");
    EXPECT_THAT(dialogs(),
                ::testing::ElementsAre("dialog question \"Broken error\" \"Answer me.\""));
}

// Sets the directory's time well back, so that its listing is kept from the next look on.
void settle(const std::filesystem::path& dir) {
    std::filesystem::last_write_time(
        dir, std::filesystem::file_time_type::clock::now() - std::chrono::seconds(10));
}

// How many statements fn runs.
std::uint64_t statementsOf(const std::function<void()>& fn) {
    std::uint64_t before = sql::statementCount();
    fn();
    return sql::statementCount() - before;
}

// Rewords "Ask" and adds a row for the error code, through a cursor of that desktop.
void changeThrough(Desktop& desktop, const char* text, int errorId) {
    TCursor edit;
    edit.open(desktop, ":Quen:Message");
    ASSERT_TRUE(edit.locate("DialogId", Value("Ask")));
    edit.edit();
    edit.setField("MessageText", Value(text));
    ASSERT_TRUE(edit.post());
    edit.insertRecord();
    edit.setField("DialogId", Value("E" + std::to_string(errorId)));
    edit.setField("ErrorId", Value(static_cast<std::int16_t>(errorId)));
    edit.setField("DialogType", Value("I"));
    edit.setField("TitleText", Value("Added"));
    edit.setField("MessageText", Value(text));
    ASSERT_TRUE(edit.post());
}

// The rows found are kept between calls, and a change to the table counts at the next call,
// whoever made it: to a row that was found and to one that was missing.
TEST_F(DisplayMessage, AChangedTableCountsAtTheNextCall) {
    struct Case {
        const char* name;
        std::function<void(const char* text, int errorId)> change;
    } cases[] = {
        {"this desktop", [&](const char* text, int id) { changeThrough(t.desktop(), text, id); }},
        {"another desktop",
         [&](const char* text, int id) {
             ManualClock clock;
             Desktop other(clock);
             other.setAlias("Quen", t.dir());
             changeThrough(other, text, id);
         }},
        // As another process would, on a connection of its own.
        {"another connection",
         [&](const char* text, int id) {
             sqlite3* db = nullptr;
             ASSERT_EQ(sqlite3_open((t.dir() / "Message.db").c_str(), &db), SQLITE_OK);
             std::string sql = "UPDATE data SET MessageText = '" + std::string(text) +
                               "' WHERE DialogId = 'Ask'; INSERT INTO data VALUES ('E" +
                               std::to_string(id) + "', " + std::to_string(id) +
                               ", 'I', 'Added', '" + text + "')";
             EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
             sqlite3_close(db);
         }},
    };
    input.answer("Yes");
    call("Ask");  // the table is open from here on, its files beside it
    settle(t.dir());
    int errorId = 800;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = std::string("Reworded by ") + c.name + "?";
        ++errorId;
        input.answers({"Yes", "Yes"});
        call("Ask");
        EXPECT_EQ(call("", true, errorId), "");
        // Kept: a call asks the file's change counter and reads nothing else.
        EXPECT_LE(statementsOf([&] { call("Ask"); }), 1u);
        EXPECT_LE(statementsOf([&] { call("", true, errorId); }), 1u);

        c.change(text.c_str(), errorId);
        input.answers({"Yes", "OK"});
        call("Ask");
        EXPECT_EQ(dialogs().back(), "dialog question \"Question\" \"" + text + "\"");
        call("", true, errorId);
        EXPECT_EQ(dialogs().back(), "dialog info \"Added\" \"" + text + "\"");
        EXPECT_TRUE(input.empty());
    }
}

// An alias set again leads the next call to the table in its new directory.
TEST_F(DisplayMessage, AnAliasSetAgainIsFollowed) {
    testing::TestDesktop elsewhere;
    writeTable(elsewhere.dir(), "Message", R"({"columns": [{"name": "DialogId", "type": "A20"},
        {"name": "ErrorId", "type": "S"}, {"name": "DialogType", "type": "A3"},
        {"name": "TitleText", "type": "A40"}, {"name": "MessageText", "type": "A80"}],
        "key": ["DialogId", "ErrorId"], "indexes": [{"name": "ErrorIndex", "columns":
        ["ErrorId"]}], "rows": [["Ask", 0, "Q", "Elsewhere", "From the other directory?"]]})");
    input.answers({"Yes", "Yes", "Yes", "Yes"});
    call("Ask");  // the table is open from here on, its files beside it
    settle(t.dir());
    call("Ask");
    EXPECT_LE(statementsOf([&] { call("Ask"); }), 1u);
    t.desktop().setAlias("Quen", elsewhere.dir());
    call("Ask");
    EXPECT_EQ(dialogs().back(), "dialog question \"Elsewhere\" \"From the other directory?\"");
}

// The desktop keeps the table open while its directory stays as it was listed; a file put in
// its place is read all the same, however long the directory had stood unchanged before.
TEST_F(DisplayMessage, ATableReplacedByAnotherFileIsReadFromIt) {
    settle(t.dir());
    input.answers({"Yes", "Yes", "Yes", "Yes"});
    call("Ask");
    call("Ask");
    writeTable(t.dir(), "Other", R"({"columns": [{"name": "DialogId", "type": "A20"},
        {"name": "ErrorId", "type": "S"}, {"name": "DialogType", "type": "A3"},
        {"name": "TitleText", "type": "A40"}, {"name": "MessageText", "type": "A80"}],
        "key": ["DialogId", "ErrorId"], "indexes": [{"name": "ErrorIndex", "columns":
        ["ErrorId"]}], "rows": [["Ask", 0, "Q", "Replaced", "From the new file?"]]})");
    std::filesystem::rename(t.dir() / "Other.db", t.dir() / "Message.db");
    call("Ask");
    EXPECT_EQ(dialogs().back(), "dialog question \"Replaced\" \"From the new file?\"");

    std::filesystem::rename(t.dir() / "Message.db", t.dir() / "Kept.db");
    writeTable(t.dir(), "Message", kMessages);
    settle(t.dir());
    call("Ask");
    EXPECT_EQ(dialogs().back(), "dialog question \"Question\" \"Go on?\"");
}

// The table stays open between calls; an index dropped by another connection is missed all
// the same.
TEST_F(DisplayMessage, AnIndexDroppedElsewhereIsMissed) {
    input.answers({"OK"});
    call("", true, 700);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((t.dir() / "Message.db").c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, "DROP INDEX \"ErrorIndex\"", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    try {
        call("", true, 700);
        ADD_FAILURE() << "an error lookup went ahead without ErrorIndex";
    } catch (const Failure& f) {
        EXPECT_THAT(f.what(), HasSubstr("has no index \"ErrorIndex\""));
    }
}

TEST_F(DisplayMessage, ATableThatCannotBeOpenedFailsAndShowsNothing) {
    writeTable(t.dir(), "Message", R"({"columns": [{"name": "DialogId", "type": "A20"},
        {"name": "ErrorId", "type": "S"}, {"name": "DialogType", "type": "A3"},
        {"name": "TitleText", "type": "A40"}, {"name": "MessageText", "type": "A80"}],
        "rows": [["Ask", 0, "Q", "Question", "Go on?"]]})");
    try {
        call("", true, 700);
        ADD_FAILURE() << "an error lookup without ErrorIndex went ahead";
    } catch (const Failure& f) {
        EXPECT_THAT(f.what(), HasSubstr("has no index \"ErrorIndex\""));
    }
    std::filesystem::remove(t.dir() / "Message.db");
    EXPECT_THROW(call("Ask"), Failure);
    EXPECT_TRUE(dialogs().empty());
}

// Whether the table is locked: another connection cannot at once take the lock that shuts
// out every reader. The desktop keeps its tables open between calls, never a lock on them.
bool locked(const std::filesystem::path& table) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(table.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    bool refused =
        sqlite3_exec(db, "BEGIN EXCLUSIVE; ROLLBACK", nullptr, nullptr, nullptr) != SQLITE_OK;
    sqlite3_close(db);
    return refused;
}

// Input that gives none: the dialog waiting on it fails. It notes whether the Message
// table was locked while the dialog waited.
struct NoAnswer : InputSource {
    std::optional<Input> next(Desktop&, std::string_view, std::int64_t) override {
        lockedWhileWaiting = locked(table);
        asked = true;
        return std::nullopt;
    }
    std::filesystem::path table;
    bool asked = false;
    bool lockedWhileWaiting = false;
};

TEST_F(DisplayMessage, ADialogThatFailsLeavesTheTableUnlocked) {
    struct Case {
        const char* name;
        const char* id;
        bool isError;
        int errorId;
    } cases[] = {
        {"a dialog lookup", "Ask", false, 0},
        {"an error lookup", "", true, 701},
        {"a missing dialog id", "Nope", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NoAnswer none;
        none.table = t.dir() / "Message.db";
        t.desktop().setInput(&none);
        EXPECT_THROW(call(c.id, c.isError, c.errorId), Failure);
        EXPECT_TRUE(none.asked);
        EXPECT_FALSE(none.lockedWhileWaiting);
        EXPECT_FALSE(locked(none.table));
        // The failed dialog is gone: the next call shows and answers its own.
        t.desktop().setInput(&input);
        input.answer("No");
        EXPECT_EQ(call("Ask"), "No");
        EXPECT_TRUE(input.empty());
    }
}

TEST_F(DisplayMessage, WantsItsThreeArguments) {
    EXPECT_THROW(tesmid.call("DisplayMessage", {Value("Ask")}), Failure);
}

}  // namespace
}  // namespace quen
