// The users file and quen user: names checked, hashes that verify, no password anywhere.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "app/sessions/Users.h"
#include "tests/support/RunQuen.h"
#include "tests/support/TempFolder.h"

namespace quen {
namespace {

namespace fs = std::filesystem;

// Runs the quen user command on a users file in a temporary folder. googletest builds a new
// fixture for each test, and the file is there only once a test or a command has written it.
class UsersTest : public ::testing::Test {
  protected:
    fs::path file() const { return dir / "people.json"; }
    // The input becomes the command's standard input, which is where add reads the password; it is
    // not an argument.
    Outcome user(const std::string& action, const std::string& name, const std::string& input) {
        return runQuen({"user", action, name, "--users", file().string()}, {}, input);
    }

    testing::TempFolder dir{"users"};
};

// The limit counts bytes, so a name of exactly kMaxUserName bytes passes and one byte more is
// refused. The UTF-8 cases cover a byte that is never valid, a slash spelled in two bytes where
// one is the only legal form, and a first byte whose continuation is missing.
TEST(UserNames, AreRefusedWhenEmptyTooLongOrHoldingControls) {
    struct Case {
        const char* name;
        std::string text;
        const char* why;  // "" when the name may be used
    } cases[] = {
        {"plain", "ann", ""},
        {"with spaces inside", "Ann Smith", ""},
        {"accents", "Jos\xc3\xa9", ""},
        {"as long as may be", std::string(kMaxUserName, 'a'), ""},
        {"empty", "", "may not be empty"},
        {"too long", std::string(kMaxUserName + 1, 'a'), "at most 64 bytes"},
        {"tab", "ann\tsmith", "control characters"},
        {"line end", "ann\n", "control characters"},
        {"delete", "ann\x7f", "control characters"},
        {"not UTF-8", "ann\xff", "UTF-8"},
        {"overlong slash", "\xc0\xaf", "UTF-8"},
        {"cut short", "Jos\xc3", "UTF-8"},
        {"leading space", " ann", "begin or end with a space"},
        {"trailing space", "ann ", "begin or end with a space"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The result is the reason for refusing, or empty for a name that may be used. Reasons are
        // matched by a fragment, so the wording around it is free to change.
        std::string why = badUserName(c.text);
        if (*c.why == '\0')
            EXPECT_EQ(why, "");
        else
            EXPECT_NE(why.find(c.why), std::string::npos) << why;
    }
}

TEST_F(UsersTest, AddStoresAHashThatVerifiesAndNeverThePassword) {
    Outcome added = user("add", "Ann Smith", "correct horse\n");
    ASSERT_EQ(added.status, 0) << added.err;
    EXPECT_EQ(added.out, "quen user: added Ann Smith to " + file().string() + "\n");
    EXPECT_EQ(added.out.find("correct horse"), std::string::npos);
    EXPECT_EQ(added.err, "");
    // A line end of two bytes must go as a whole: were the carriage return kept, "hunter2" would
    // not verify below.
    ASSERT_EQ(user("add", "bob", "hunter2\r\n").status, 0);

    // The whole file is searched as text, so a password would be found in whatever field it
    // landed.
    std::string text = readAll(file());
    EXPECT_EQ(text.find("correct horse"), std::string::npos) << text;
    EXPECT_EQ(text.find("hunter2"), std::string::npos) << text;
    struct stat st {};
    ASSERT_EQ(::stat(file().c_str(), &st), 0);
    // The mask drops the file type bits that stat puts in the same number.
    EXPECT_EQ(st.st_mode & 0777, 0600u) << "only its owner may read the hashes";

    // With false a missing file is an error and not an empty list, so this read also proves that
    // add created it.
    Users users = Users::read(file(), false);
    EXPECT_EQ(users.names(), (std::vector<std::string>{"Ann Smith", "bob"}));
    // hashOf gives null for a name it does not know, so this is asserted before the pointer is
    // followed.
    ASSERT_NE(users.hashOf("Ann Smith"), nullptr);
    EXPECT_TRUE(users.hashOf("Ann Smith")->starts_with("$argon2id$"));
    EXPECT_TRUE(verifyPassword(*users.hashOf("Ann Smith"), "correct horse"));
    // Only the line end is dropped from what was typed. A space counts, so one more at the end
    // makes another password.
    EXPECT_FALSE(verifyPassword(*users.hashOf("Ann Smith"), "correct horse "));
    EXPECT_TRUE(verifyPassword(*users.hashOf("bob"), "hunter2")) << "the line end is not kept";
    EXPECT_EQ(users.hashOf("ann smith"), nullptr) << "names are matched exactly";

    // Adding again changes the password; removing leaves the others.
    Outcome changed = user("add", "bob", "new one\n");
    ASSERT_EQ(changed.status, 0) << changed.err;
    EXPECT_NE(changed.out.find("changed the password of bob"), std::string::npos);
    Outcome removed = user("remove", "Ann Smith", "");
    ASSERT_EQ(removed.status, 0) << removed.err;
    // The users read above predate both commands, so the file is read afresh.
    users = Users::read(file(), false);
    EXPECT_EQ(users.names(), std::vector<std::string>{"bob"});
    EXPECT_TRUE(verifyPassword(*users.hashOf("bob"), "new one"));
    EXPECT_FALSE(verifyPassword(*users.hashOf("bob"), "hunter2"));
    for (const auto& entry : fs::directory_iterator(dir))
        EXPECT_EQ(entry.path(), file()) << "no temporary file is left beside it";
}

TEST_F(UsersTest, RefusalsSayWhyAndChangeNothing) {
    ASSERT_EQ(user("add", "ann", "secret\n").status, 0);
    // Kept as text and compared after every case: a refused command may not even rewrite the file
    // with the same people in it if that changes a byte.
    const std::string before = readAll(file());
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string input;
        // 2 when the command line itself is wrong, a bad name included; 1 when it is well formed
        // but can't be carried out, as with an empty password or an unknown person.
        int status;
        const char* said;
    } cases[] = {
        {"a control character", {"add", "ann\tb"}, "pw\n", 2, "may not hold control characters"},
        {"an empty name", {"add", ""}, "pw\n", 2, "may not be empty"},
        {"a name too long", {"add", std::string(65, 'x')}, "pw\n", 2, "at most 64 bytes"},
        {"an empty password", {"add", "bob"}, "\n", 1, "a password may not be empty"},
        {"no password at all", {"add", "bob"}, "", 1, "no password on standard input"},
        {"no such person", {"remove", "cy"}, "", 1, "there is no one called \"cy\""},
        {"no name", {"add"}, "", 2, "NAME is required"},
        {"no action", {}, "", 2, "quen user"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args{"user"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        // The case without an action runs a bare "quen user", so the file option is left off there
        // too.
        if (!c.args.empty()) args.insert(args.end(), {"--users", file().string()});
        Outcome o = runQuen(args, {}, c.input);
        EXPECT_EQ(o.status, c.status) << o.out << o.err;
        EXPECT_NE(o.err.find(c.said), std::string::npos) << o.err;
        EXPECT_EQ(readAll(file()), before);
    }
}

// The designer mark: set by add --designer and by set, taken away by --no-designer, kept by
// an add that says neither, and missing (as in a file written before the mark) as none.
TEST_F(UsersTest, ADesignerMarkIsSetKeptAndTakenAway) {
    // The unnamed stream is destroyed at the end of the statement, which writes out and closes the
    // file before it is read.
    std::ofstream(file()) << R"({"users": [{"name": "old", "hash": "$argon2id$x"}]})";
    EXPECT_FALSE(Users::read(file(), false).isDesigner("old")) << "a missing mark is none";
    // The steps below must start with no file: the first expects ann to be added, and the list
    // further down must not show "old".
    fs::remove(file());

    // The steps run in order on one file, each starting from the mark the one before left. The
    // second add gives no option and must keep the mark; the last changes mark and password in one
    // call.
    struct Step {
        const char* name;
        std::vector<std::string> args;
        std::string input;
        const char* said;
        bool annDesigns;
    } steps[] = {
        {"added as a designer", {"add", "ann", "--designer"}, "pw\n", "added ann to", true},
        {"a new password keeps the mark", {"add", "ann"}, "pw2\n", "changed the password", true},
        {"set takes it away", {"set", "ann", "--no-designer"}, "", "ann is no designer", false},
        {"set gives it back", {"set", "ann", "--designer"}, "", "ann is a designer", true},
        {"add with --no-designer", {"add", "ann", "--no-designer"}, "pw3\n", "changed", false},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        std::vector<std::string> args{"user"};
        args.insert(args.end(), step.args.begin(), step.args.end());
        args.insert(args.end(), {"--users", file().string()});
        Outcome o = runQuen(args, {}, step.input);
        ASSERT_EQ(o.status, 0) << o.err;
        EXPECT_NE(o.out.find(step.said), std::string::npos) << o.out;
        EXPECT_EQ(Users::read(file(), false).isDesigner("ann"), step.annDesigns);
    }
    // The password comes from the last step, and the set steps in between were given none.
    EXPECT_TRUE(verifyPassword(*Users::read(file(), false).hashOf("ann"), "pw3"));
    // Checked while ann is the only one in the file, because bob's mark below would put the key
    // there. A mark written as false would fail this as well.
    EXPECT_EQ(readAll(file()).find("\"designer\""), std::string::npos)
        << "no mark is written for someone who does not design";

    ASSERT_EQ(user("add", "bob", "pw\n").status, 0);
    ASSERT_EQ(runQuen({"user", "set", "bob", "--designer", "--users", file().string()}).status, 0);
    Outcome list = runQuen({"user", "list", "--users", file().string()});
    EXPECT_EQ(list.status, 0) << list.err;
    // A tab can divide the name from the mark without doubt, since a name may hold spaces but no
    // control characters.
    EXPECT_EQ(list.out, "ann\nbob\tdesigner\n");

    const std::string before = readAll(file());
    struct Refusal {
        const char* name;
        std::vector<std::string> args;
        int status;
        const char* said;
    } refusals[] = {
        {"set without a mark", {"set", "bob"}, 2, "set needs --designer or --no-designer"},
        {"both marks", {"add", "bob", "--designer", "--no-designer"}, 2, "excludes"},
        {"no such person", {"set", "cy", "--designer"}, 1, "there is no one called \"cy\""},
    };
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.name);
        std::vector<std::string> args{"user"};
        args.insert(args.end(), r.args.begin(), r.args.end());
        args.insert(args.end(), {"--users", file().string()});
        // Each refusal is given a password, so that add with both marks fails for the marks and
        // not for want of one.
        Outcome o = runQuen(args, {}, "pw\n");
        EXPECT_EQ(o.status, r.status) << o.out << o.err;
        EXPECT_NE(o.err.find(r.said), std::string::npos) << o.err;
        EXPECT_EQ(readAll(file()), before);
    }
}

// Reading is strict: one bad entry fails the whole file. Two entries for ann with different hashes
// are refused, so neither silently wins over the other.
TEST_F(UsersTest, ABrokenFileIsReportedWithItsName) {
    struct Case {
        const char* name;
        const char* text;
        const char* said;
    } cases[] = {
        {"not JSON", "{", "is not JSON"},
        {"no list", R"({"people": []})", "holds no \"users\" list"},
        {"an entry without a hash", R"({"users": [{"name": "ann"}]})", "a \"name\" and a \"hash\""},
        {"a password in the clear", R"({"users": [{"name": "ann", "hash": "secret"}]})",
         "not an Argon2id hash"},
        {"a bad name", R"({"users": [{"name": "", "hash": "$argon2id$x"}]})", "may not be used"},
        {"a name twice",
         R"({"users": [{"name": "ann", "hash": "$argon2id$x"}, {"name": "ann", "hash": "$argon2id$y"}]})",
         "names ann twice"},
        {"a mark that is not true or false",
         R"({"users": [{"name": "ann", "hash": "$argon2id$x", "designer": "yes"}]})",
         "is true or false"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Opening the stream truncates the file, so each case replaces the text of the one before.
        std::ofstream(file()) << c.text;
        try {
            Users::read(file(), false);
            // Reached only when the read did not throw. An exception of another type is not caught
            // here and fails the test too.
            ADD_FAILURE() << "read";
        } catch (const UsersError& e) {
            // The message must name the file as well as the fault, so that whoever runs the
            // command knows what to mend.
            EXPECT_NE(std::string(e.what()).find(file().string()), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.said), std::string::npos) << e.what();
        }
        // quen user reports it too, before it asks for a password.
        Outcome o = user("add", "bob", "pw\n");
        // The command line is well formed here, so the status is 1 and not 2.
        EXPECT_EQ(o.status, 1);
        EXPECT_NE(o.err.find(c.said), std::string::npos) << o.err;
    }
    // The last broken text has to go first, or both reads below would throw because of what it
    // holds.
    fs::remove(file());
    EXPECT_TRUE(Users::read(file(), true).names().empty()) << "a missing file is no one";
    EXPECT_THROW(Users::read(file(), false), UsersError);
}

}  // namespace
}  // namespace quen
