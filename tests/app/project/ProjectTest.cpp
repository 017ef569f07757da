// Projects of one's own, run as a person would: quen new writes one, its module library
// loads at start, and quen run, check and serve use it by --project or from its folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "tests/support/RunQuen.h"
#include "tests/support/TempFolder.h"

namespace quen {
namespace {

namespace fs = std::filesystem;

// Runs quen commands through runQuen and judges them by exit status, output, error text and the
// files they leave. The fixture's newProject makes a whole project with quen new and copies a
// prebuilt library into it, while writeProject writes a bare quen.json beside a forms folder, for
// the tests of faults and aliases. The paths of prebuilt libraries come from testModule. In these
// tests status 2 means that the command line, the project or a library was refused, and status 1
// that a script failed once it was running.
fs::path testModule(const std::string& name) {
    return fs::path(QUEN_TEST_MODULE_DIR) / ("libquen_test_" + name + ".so");
}

class ProjectTest : public ::testing::Test {
  protected:
    // A new project named Hello, with its module library built where quen.json expects it.
    fs::path newProject() {
        // The folder is hello but the project Hello, and the library's file name follows the
        // project: libHello.so.
        fs::path dir = work_ / "hello";
        Outcome made = runQuen({"new", dir.string(), "--name", "Hello"});
        // These are EXPECT checks because gtest's ASSERT macros return without a value, which a
        // function returning a path does not allow.
        EXPECT_EQ(made.status, 0) << made.err;
        EXPECT_NE(made.out.find("cmake -S " + dir.string()), std::string::npos) << made.out;
        fs::create_directories(dir / "build");
        // copy_file throws when its target exists, so a test can call newProject only once.
        fs::copy_file(testModule("greeter"), dir / "build" / "libHello.so");
        return dir;
    }
    // Can be called again for the same folder: create_directories accepts one that exists, and the
    // stream replaces the old quen.json. The stream is a temporary, closed at the end of its
    // statement, so the text is on disk before a command reads it.
    void writeProject(const fs::path& dir, const std::string& json) {
        fs::create_directories(dir / "forms");
        std::ofstream(dir / "quen.json") << json;
    }

    // gtest builds a new fixture for each test, so tests share no project files.
    testing::TempFolder work_{"project"};
};

TEST_F(ProjectTest, NewProjectPlaysItsScriptWithItsModuleLoaded) {
    fs::path dir = newProject();
    for (const auto& name : {"quen.json", "README.md", "CMakeLists.txt", "greeter.quen",
                             "forms/Notes.json", "forms/Greeter.json", "src/Greeter.cpp"})
        EXPECT_TRUE(fs::is_regular_file(dir / name)) << name;
    EXPECT_NE(readAll(dir / "CMakeLists.txt").find("project(Hello"), std::string::npos);
    // A leftover @NAME@ would mean the project's name was not filled in.
    EXPECT_EQ(readAll(dir / "quen.json").find("@NAME@"), std::string::npos);

    // From its folder the quen.json there is found; from anywhere else --project names it.
    Outcome inside = runQuen({"run", "greeter.quen"}, dir);
    // No working folder is passed here, so the script is named by its path within the project
    // rather than by greeter.quen alone.
    Outcome outside = runQuen({"run", "--project", dir.string(), (dir / "greeter.quen").string()});
    for (const Outcome& o : {inside, outside}) {
        EXPECT_EQ(o.status, 0) << o.out << o.err;
        EXPECT_NE(o.out.find("status \"greeted Ada\""), std::string::npos) << o.out;
        EXPECT_NE(o.out.find("form \"Notes\" closed"), std::string::npos) << o.out;
    }

    // quen check goes through the project's forms, by name or all of them.
    Outcome all = runQuen({"check"}, dir);
    EXPECT_EQ(all.status, 0) << all.out << all.err;
    // A note is printed for Notes, yet the status above stays 0: notes do not fail a check.
    EXPECT_NE(all.out.find("Notes.json:11:7: Notes.Page._Bclose_Close: note"), std::string::npos)
        << all.out;
    // Notes is looked up among the project's own forms, :Quen:Example through an alias; one
    // command takes both kinds.
    Outcome named = runQuen({"check", "--project", dir.string(), "Notes", ":Quen:Example"});
    EXPECT_EQ(named.status, 0) << named.err;
    Outcome missing = runQuen({"check", "--project", dir.string(), "Pravel"});
    EXPECT_EQ(missing.status, 2);
    // The message gives the folder that was searched, which shows that --project decided where to
    // look.
    EXPECT_NE(missing.err.find("no design Pravel in " + (dir / "forms").string()),
              std::string::npos)
        << missing.err;
}

TEST_F(ProjectTest, NewRefusesToWriteOverAFolderOrUnderABadName) {
    fs::path full = work_ / "full";
    fs::create_directories(full);
    std::ofstream(full / "mine.txt") << "keep me";
    // A name given with --name must be right as it stands: a-b is refused here, whereas the next
    // test has the folder proj-bt turned into proj_bt. A folder name is not always mended either,
    // as 2fast shows. The reserved name is refused in small letters too, though the message writes
    // Quen.
    struct Case {
        std::vector<std::string> args;
        std::string error;
    } cases[] = {
        {{"new", full.string()}, full.string() + " already exists and is not an empty folder"},
        {{"new", (work_ / "mine.txt").string()}, (work_ / "mine.txt").string() + " already exists"},
        {{"new", (work_ / "2fast").string()}, "the project name \"2fast\" is not a letter"},
        {{"new", (work_ / "ok").string(), "--name", "quen"}, "the name Quen belongs to"},
        {{"new", (work_ / "ok").string(), "--name", "a-b"}, "the project name \"a-b\""},
    };
    // The table above holds only paths, so the file can be written this late, but it must exist
    // before the loop or quen new would find the path free.
    std::ofstream(work_ / "mine.txt") << "a file";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.back());
        Outcome o = runQuen(c.args);
        EXPECT_EQ(o.status, 2) << o.out;
        EXPECT_NE(o.err.find("quen new: " + c.error), std::string::npos) << o.err;
    }
    // A refusal must leave everything as it was: both files keep their text, and the folder ok,
    // whose names were refused, was never made.
    EXPECT_EQ(readAll(full / "mine.txt"), "keep me");
    EXPECT_EQ(readAll(work_ / "mine.txt"), "a file");
    EXPECT_FALSE(fs::exists(work_ / "ok"));
}

// Without --name the folder's name is the project's, made into a name where it is not one
// and said so; the project's files name the Quen they build against, here the build tree.
TEST_F(ProjectTest, NewNamesTheProjectAfterItsFolderAndTheQuenItBuildsOn) {
    // The folder that holds the quen program under test; the new project has to point CMake there.
    const std::string tree = fs::path(QUEN_PROGRAM).parent_path().string();
    // The flag said is true where the folder's name had to be changed. In "my.forms 2" the dot and
    // the space each become an underscore, giving my_forms_2.
    struct Case {
        std::string folder, name;
        bool said;
    } cases[] = {
        {"proj-bt", "proj_bt", true},
        {"my.forms 2", "my_forms_2", true},
        {"plain", "plain", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        const fs::path dir = work_ / c.folder;
        Outcome o = runQuen({"new", dir.string()});
        // Stops the test on failure, since the checks below read files that only a successful run
        // writes.
        ASSERT_EQ(o.status, 0) << o.err;
        // Compares two truth values, so for plain the sentence must be missing, not merely
        // unchecked.
        EXPECT_EQ(o.out.find("It is named " + c.name + " after its folder") != std::string::npos,
                  c.said)
            << o.out;
        // The line break in the searched text pins the end of the path; a longer path that merely
        // starts with the tree would not match.
        EXPECT_NE(o.out.find("-DCMAKE_PREFIX_PATH=" + tree + "\n"), std::string::npos) << o.out;
        EXPECT_NE(readAll(dir / "quen.json").find("\"name\": \"" + c.name + "\""),
                  std::string::npos);
        EXPECT_NE(readAll(dir / "CMakeLists.txt").find("project(" + c.name + " "),
                  std::string::npos);
        const std::string readme = readAll(dir / "README.md");
        EXPECT_NE(readme.find("-DCMAKE_PREFIX_PATH=" + tree + "\n"), std::string::npos) << readme;
        EXPECT_NE(readme.find(tree + "/design.schema.json"), std::string::npos) << readme;
        // No PREFIX/ may stand where the real path belongs. The option -DCMAKE_PREFIX_PATH does
        // not trip this, as an underscore follows its PREFIX.
        EXPECT_EQ(readme.find("PREFIX/"), std::string::npos) << readme;
        // Its script is a test that the package's quen plays.
        EXPECT_NE(readAll(dir / "CMakeLists.txt")
                      .find("add_test(NAME greeter COMMAND Quen::quen run greeter.quen"),
                  std::string::npos);
    }
}

TEST_F(ProjectTest, AModuleLibraryThatDoesNotLoadIsNamedWithWhy) {
    std::ofstream(work_ / "text.so") << "not a library";
    std::ofstream(work_ / "none.quen") << "open Example\n";
    // The error is a list of fragments, each looked for by itself, so a case can pin the telling
    // parts of a message without the words between them.
    struct Case {
        fs::path library;
        std::vector<std::string> error;
    } cases[] = {
        {work_ / "build" / "missing.so", {"cannot be loaded", "No such file"}},
        {work_ / "text.so", {"cannot be loaded"}},
        {testModule("NotAModule"),
         {"has no entry point quen_module_interface", "QUEN_MODULE_LIBRARY"}},
        {testModule("NoRegistration"), {"has no entry point quen_register_modules"}},
        {testModule("OldInterface"),
         {"was built for module interface 0, but this quen loads interface 1",
          "rebuild it against this Quen"}},
        {testModule("UnknownSymbol"),
         {"cannot be loaded", "undefined symbol", "functionNoRunTimeHas"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.library.string());
        // The path goes into the JSON as it is, so it must hold no quotes or backslashes.
        writeProject(work_, R"({"name": "Faulty", "modules": [")" + c.library.string() + R"("]})");
        Outcome o = runQuen({"run", "--project", work_.string(), (work_ / "none.quen").string()});
        // Status 2, not the 1 of a failing script: the run ends over the library.
        EXPECT_EQ(o.status, 2) << o.out;
        EXPECT_NE(o.err.find("quen run: the module library \"" + c.library.string() + "\""),
                  std::string::npos)
            << o.err;
        for (const auto& text : c.error) EXPECT_NE(o.err.find(text), std::string::npos) << o.err;
    }
}

TEST_F(ProjectTest, AFaultyProjectFileIsNamedWithItsFault) {
    // Each expected error is appended to this path, so it starts with the character that follows
    // the file name in the message, a colon or a space.
    const std::string file = (work_ / "quen.json").string();
    struct Case {
        std::string json;
        std::string error;
    } cases[] = {
        {"{", ":1:2: not valid JSON: syntax error while parsing object key"},
        {"{\"name\": \"P\",\n  \"forms\" \"f\"}",
         ":2:13: not valid JSON: syntax error while parsing object separator"},
        {R"({"name": "P", "aliases": {"Data": "data"}})", ": the alias \"Data\" names the folder " +
                                                              (work_ / "data").string() +
                                                              ", which does not exist"},
        {R"({"name": "P", "aliases": {"Data": "quen.json"}})",
         ": the alias \"Data\" names the folder " + (work_ / "quen.json").string() +
             ", which is not a folder"},
        {"[]", " does not hold an object"},
        {R"({"name": "P", "extra": 1})", ": unknown key \"extra\"; a project has name, forms"},
        {R"({"forms": "forms"})", ": the name \"\" is not a project name"},
        {R"({"name": "my project"})", ": the name \"my project\" is not a project name"},
        {R"({"name": "QUEN"})", ": the name Quen belongs to the Quen directory"},
        {R"({"name": 3})", ": \"name\" is not a text"},
        {R"({"name": "P", "forms": "elsewhere"})", ": the forms folder "},
        {R"({"name": "P", "modules": "lib.so"})", ": \"modules\" is not a list of files"},
        {R"({"name": "P", "aliases": ["a"]})", ": \"aliases\" is not an object of NAME: DIR"},
        {R"({"name": "P", "historyDays": 0})", ": \"historyDays\" is not a whole number of days"},
        {R"({"name": "P", "historyDays": "30"})", ": \"historyDays\" is not a whole number"},
        {R"({"name": "P", "historyDays": 2.5})", ": \"historyDays\" is not a whole number"},
        {R"({"name": "P", "aliases": {"S": "postgresql://u:pw@db:x/y"}})",
         ": the alias \"S\": the database URL postgresql://u:***@db:x/y has a port that is not a "
         "number"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        writeProject(work_, c.json);
        // Found in the current folder as well as named.
        for (const Outcome& o :
             {runQuen({"check"}, work_), runQuen({"serve", "--project", work_.string()})}) {
            // Both commands have run before the first pass of this loop. That serve also ends with
            // 2 shows that it gives up at the project file.
            EXPECT_EQ(o.status, 2) << o.out;
            EXPECT_NE(o.err.find(file + c.error), std::string::npos) << o.err;
        }
    }
}

// The project's aliases come after the Quen directory and before --alias, which wins.
TEST_F(ProjectTest, ProjectAliasesAndTheCommandLineOnes) {
    fs::path mine = work_ / "mine";
    fs::create_directories(mine);
    // Only the file is renamed. The design inside is still Example, which is why the script opens
    // :Own:Mine but expects the form "Example".
    fs::copy_file(fs::path(QUEN_DATA_DIR) / "Example.json", mine / "Mine.json");
    // Own is relative to the project's folder. Shared is a well-formed database URL, and the first
    // run passes although it has that alias, because its script does not use it.
    writeProject(work_,
                 R"({"name": "P", "aliases": {"Own": "mine", "Shared": "postgresql://db/shop"}})");
    std::ofstream(work_ / "own.quen") << "open :Own:Mine\nexpect form \"Example\" shown\n";
    Outcome own = runQuen({"run", "own.quen"}, work_);
    EXPECT_EQ(own.status, 0) << own.out << own.err;
    std::ofstream(work_ / "shared.quen") << "open :Shared:Mine\n";
    Outcome shared = runQuen({"run", "shared.quen"}, work_);
    // Status 1: the project itself was accepted, and the script failed when it opened a form
    // through a database alias.
    EXPECT_EQ(shared.status, 1) << shared.out;
    EXPECT_NE(shared.err.find("names the database postgresql://db/shop, not a folder"),
              std::string::npos)
        << shared.err;
    // The same script passed above, so a failure that names /nowhere proves the command line's Own
    // replaced the project's. A missing folder in --alias shows up as a script failure, whereas
    // one in quen.json is refused with status 2.
    Outcome overridden = runQuen({"run", "--alias", "Own=/nowhere", "own.quen"}, work_);
    EXPECT_EQ(overridden.status, 1) << overridden.out;
    EXPECT_NE(overridden.err.find("/nowhere"), std::string::npos) << overridden.err;
}

}  // namespace
}  // namespace quen
