// A store that fails while a person edits in a table frame: a full disk, a folder the person
// may only read, a database server that restarts or is down. Each failure reaches the person
// as the host's dialog saying what failed, and what they typed stays until they cancel or the
// post succeeds; what the failure cannot have let take effect is done again unasked.
#include <gmock/gmock.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <vector>

#include "app/script/Script.h"
#include "host/core/Constants.h"
#include "host/desktop/Desktop.h"
#include "host/desktop/OpenForm.h"
#include "host/objects/Object.h"
#include "host/objects/TableFrame.h"
#include "host/tables/DatabaseUrl.h"
#include "host/tables/TCursor.h"
#include "host/tables/sqlite/Sqlite.h"
#include "tests/support/PostgresCluster.h"
#include "tests/support/Tables.h"
#include "tests/support/TestDesktop.h"

namespace quen {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;
using testing::PostgresCluster;
using testing::TestDesktop;
using testing::writeTable;

constexpr const char* kFruit = R"({
  "columns": [{"name": "Name", "type": "A10"}, {"name": "Weight", "type": "S"}],
  "key": ["Name"],
  "rows": [["Apple", 150], ["Banana", 120], ["Cherry", 8]]})";

// A frame with no error method of its own, so that the host's dialog tells its person.
std::string fruitForm(const std::string& table) {
    return R"({"title": "Fruit", "page": {"w": 8000, "h": 4000, "children": [
  {"type": "tableFrame", "name": "frame", "table": ")" +
           table + R"(", "x": 100, "y": 100, "w": 3400, "h": 1036,
   "children": [
    {"type": "record", "name": "TheRecord", "x": 0, "y": 0, "w": 3400, "h": 180, "children": [
      {"type": "field", "name": "n", "field": "Name", "x": 100, "y": 0, "w": 1000, "h": 165},
      {"type": "field", "name": "w", "field": "Weight", "x": 1200, "y": 0, "w": 800, "h": 165}]}]}]}})";
}

// How many dialogs of that title the transcript shows.
int dialogsShown(const std::string& transcript, const std::string& title) {
    const std::string line = "dialog stop \"" + title + "\"";
    int count = 0;
    for (auto at = transcript.find(line); at != std::string::npos;
         at = transcript.find(line, at + 1))
        ++count;
    return count;
}

// One person at the frame, the focus on the first record's weight; the Quen directory holds
// the shipped message table, whose rows word the host's dialogs.
struct Editor {
    Editor(const fs::path& quen, const AliasTarget& data) {
        t.desktop().setAlias("Quen", quen);
        t.desktop().setAlias("Data", data);
        t.desktop().addModule({"Fruit", false, {}});
        frame = dynamic_cast<TableFrame*>(t.desktop().openForm("Fruit").root().find("frame"));
        weight = frame->find("w");
        t.desktop().moveTo(*weight);
    }
    // The first record's weight as stored, read through a cursor of another desktop.
    static std::string stored(const fs::path& quen, const AliasTarget& data) {
        TestDesktop other;
        other.desktop().setAlias("Quen", quen);
        other.desktop().setAlias("Data", data);
        TCursor c;
        c.open(other.desktop(), ":Data:Fruit");
        return c.field("Weight").asString();
    }

    TestDesktop t;
    TableFrame* frame = nullptr;
    Object* weight = nullptr;
};

// The table on a filesystem of its own, 256 KiB small, that the test fills.
class FullDisk : public ::testing::Test {
  protected:
    void SetUp() override {
        small = home.dir() / "small";
        fs::create_directories(small);
        if (::mount("tmpfs", small.c_str(), "tmpfs", 0, "size=256k,mode=0755") != 0)
            GTEST_SKIP() << "a small filesystem cannot be mounted here (" << std::strerror(errno)
                         << "): the full disk is left untested";
        mounted = true;
        writeTable(small, "Fruit", kFruit);
        home.writeDesign("Fruit", fruitForm(":Data:Fruit"));
    }
    void TearDown() override {
        if (mounted) ::umount2(small.c_str(), MNT_DETACH);
    }
    // Takes every block the filesystem has left.
    void fill() {
        std::ofstream filler(small / "filler", std::ios::binary);
        const std::vector<char> block(4096, 'x');
        while (filler.write(block.data(), block.size()) && filler.flush()) {
        }
    }
    void makeRoom() { fs::remove(small / "filler"); }

    TestDesktop home{true};
    fs::path small;
    bool mounted = false;
};

TEST_F(FullDisk, TypingAndPostingSayTheDiskIsFullAndKeepWhatWasTyped) {
    Editor ann(home.dir(), small);
    ann.t.play("key F9\n");
    fill();
    ann.t.play("type \"151\"\nanswer OK\nexpect value w \"151\"\n");
    EXPECT_EQ(dialogsShown(ann.t.transcript(), "Disk full"), 1);
    ann.t.play("key F9\nanswer OK\nexpect value w \"151\"\n");
    EXPECT_EQ(dialogsShown(ann.t.transcript(), "Disk full"), 2);
    EXPECT_TRUE(ann.frame->isEdit());
    EXPECT_THAT(ann.t.transcript(), HasSubstr("The disk that holds this table is full"));
    EXPECT_THAT(ann.t.transcript(), HasSubstr("database or disk is full"));
    makeRoom();
    ann.t.play("key F9\nexpect nodialog\n");
    EXPECT_FALSE(ann.frame->isEdit());
    EXPECT_EQ(Editor::stored(home.dir(), small), "151");
}

// The lock a post takes for typing that the full disk let through unlocked goes with the
// post's rollback when the post is refused: another desktop may take it then, and the next
// post waits for them rather than writing over their editing.
TEST_F(FullDisk, ALockTakenByARefusedPostGoesWithIt) {
    Editor ann(home.dir(), small);
    ann.t.desktop().moveTo(*ann.frame->find("n"));
    ann.t.play("key F9\n");
    fill();
    ann.t.play("type \"Banana\"\nanswer OK\n");
    makeRoom();
    ann.t.play("key F9\nexpect nodialog\n");  // Banana is another record's key
    ASSERT_TRUE(ann.frame->isEdit());
    Editor bob(home.dir(), small);
    bob.t.play("key F9\ntype \"149\"\nexpect nodialog\n");
    ann.t.desktop().moveTo(*ann.frame->find("n"));
    ann.t.play("type \"Apricot\"\nkey F9\nanswer OK\n");
    EXPECT_EQ(dialogsShown(ann.t.transcript(), "Record locked"), 1);
    EXPECT_TRUE(ann.frame->isEdit());
    bob.t.play("key F9\nexpect nodialog\n");
    EXPECT_EQ(Editor::stored(home.dir(), small), "149");
}

// In the child of a death test, as another user than root where the test runs as root (whom
// file modes do not hold back): the folder may only be read, so its tables are opened to read,
// and the first change says what to do. Ends the process: 0 when all held.
[[noreturn]] void editAsAnotherUser(const fs::path& quen) {
    if (::geteuid() == 0 &&
        (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)) {
        std::cerr << "cannot become the user nobody: " << std::strerror(errno) << "\n";
        std::_Exit(2);
    }
    bool held = !sql::mayWrite(quen / "Fruit.db");
    if (!held) std::cerr << "access(2) lets this user write the table\n";
    {
        Editor ann(quen, quen);
        // Failures of the test's own would not leave the child: each is said on its stderr.
        auto play = [&](const std::string& text) {
            try {
                Script(text, "scenario").play(ann.t.desktop());
            } catch (const ScriptError& e) {
                std::cerr << e.what() << "\n";
                held = false;
            }
        };
        play("expect value w \"150\"\nkey F9\ntype \"151\"\nanswer OK\nexpect value w \"151\"\n");
        play("key F9\nanswer OK\nexpect value w \"151\"\n");
        const std::string said = ann.t.transcript();
        if (dialogsShown(said, "Table is read-only") != 2) {
            std::cerr << "not a dialog each for the typing and the post\n";
            held = false;
        }
        for (const std::string& part :
             {std::string("is read-only for this user"), quen.string() + " is read-only",
              std::string("--alias Quen=COPY or QUEN_DIR=COPY"), std::string("Work on a copy")})
            if (said.find(part) == std::string::npos) {
                std::cerr << "the dialog does not say " << part << "\n";
                held = false;
            }
        if (!ann.frame->isEdit()) {
            std::cerr << "the frame left edit mode\n";
            held = false;
        }
        ann.t.desktop().action(*ann.frame, DataCancelRecord);
        play("expect value w \"150\"\n");
        if (!held) {
            std::cerr << "transcript:\n" << ann.t.transcript() << "\n";
            std::_Exit(1);
        }
    }
    std::_Exit(0);
}

// The shipped Quen directory under a package's prefix: its folder and files read-only for
// anyone but root, and its tables left in write-ahead-log mode by the build that used them.
TEST(ReadOnlyFolder, ItsTablesAreReadWithoutWritingAndAChangeSaysHowToWorkOnACopy) {
    TestDesktop home(true);
    writeTable(home.dir(), "Fruit", kFruit);
    home.writeDesign("Fruit", fruitForm(":Quen:Fruit"));
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((home.dir() / "Fruit.db").c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    ASSERT_FALSE(fs::exists(home.dir() / "Fruit.db-shm"));
    for (const auto& entry : fs::recursive_directory_iterator(home.dir()))
        ::chmod(entry.path().c_str(), entry.is_directory() ? 0555 : 0444);
    ::chmod(home.dir().c_str(), 0555);
    EXPECT_EXIT(editAsAnotherUser(home.dir()), ::testing::ExitedWithCode(0), "");
    ::chmod(home.dir().c_str(), 0755);
    for (const auto& entry : fs::recursive_directory_iterator(home.dir()))
        ::chmod(entry.path().c_str(), entry.is_directory() ? 0755 : 0644);
}

// The table on a server of the test's own, which it restarts and stops.
class ServerRestart : public ::testing::Test {
  protected:
    void SetUp() override {
        ready = cluster.start();
        if (!ready) return;
        data = DatabaseUrl::parse(cluster.url());
        writeTable(data, "Fruit", kFruit);
        home.writeDesign("Fruit", fruitForm(":Data:Fruit"));
    }

    TestDesktop home{true};
    PostgresCluster cluster;
    bool ready = false;
    AliasTarget data;
};

// The first input after a restart reads and posts on a new connection, as nothing of it had
// taken effect on the one the restart ended.
TEST_F(ServerRestart, ThePostAfterARestartGoesThroughAtOnce) {
    ASSERT_TRUE(ready);
    Editor ann(home.dir(), data);
    ann.t.play("key F9\ntype \"151\"\n");
    cluster.restart();
    ann.t.play("key F9\nexpect nodialog\nexpect value w \"151\"\n");
    EXPECT_FALSE(ann.frame->isEdit());
    EXPECT_EQ(Editor::stored(home.dir(), data), "151");
    cluster.restart();
    ann.t.play("key Down\nexpect nodialog\nexpect value n \"Banana\"\n");
}

// With the server down, typing and posting say that it cannot be reached, and what was typed
// stays, in edit mode, until the post succeeds once the server is back.
TEST_F(ServerRestart, WhileTheServerIsDownWhatWasTypedStaysUntilThePostSucceeds) {
    ASSERT_TRUE(ready);
    Editor ann(home.dir(), data);
    ann.t.play("key F9\n");
    cluster.stop();
    ann.t.play("type \"151\"\nanswer OK\nexpect value w \"151\"\n");
    EXPECT_EQ(dialogsShown(ann.t.transcript(), "Database server unreachable"), 1);
    ann.t.play("key F9\nanswer OK\nexpect value w \"151\"\n");
    EXPECT_EQ(dialogsShown(ann.t.transcript(), "Database server unreachable"), 2);
    EXPECT_THAT(ann.t.transcript(), HasSubstr("cannot be reached. What you typed is kept"));
    EXPECT_TRUE(ann.frame->isEdit());
    ann.t.desktop().catchUpData(true);
    ann.t.play("expect value w \"151\"\n");
    cluster.resume();
    ann.t.desktop().catchUpData(true);
    ann.t.play("expect value w \"151\"\nkey F9\nexpect nodialog\n");
    EXPECT_FALSE(ann.frame->isEdit());
    EXPECT_EQ(Editor::stored(home.dir(), data), "151");
    EXPECT_THAT(ann.t.transcript(), Not(HasSubstr("failure in")));
}

}  // namespace
}  // namespace quen
