// The quen program on inputs that used to crash, hang or pass silently: each ends with a
// clear message naming the file or line, and an exit status that says it failed.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>

#include "tests/support/TestDesktop.h"

namespace quen {
namespace {

using ::testing::HasSubstr;

// Holds -1 as the status until the program has exited normally, so a run that never started cannot
// match a case. With both streams in one string, a case cannot tell which of them carried the
// message.
struct Outcome {
    int status = -1;
    std::string output;  // standard output and standard error
};

// Runs quen with args, bounded in time so that a hang fails rather than stalls the tests.
Outcome runQuen(const std::string& args) {
    // popen hands this line to a shell, which splits args at spaces, so the paths given must hold
    // no spaces or shell characters. A run stopped by timeout ends with 124, which no case
    // expects.
    std::string command = "timeout 30 " + std::string(QUEN_PROGRAM) + " " + args + " 2>&1";
    Outcome out;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return out;
    char buf[4096];
    // Reads until the program closes its output, since pclose first would break the pipe under a
    // program still writing. The count n is needed because buf has no terminating zero.
    for (std::size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.output.append(buf, n);
    int status = pclose(p);
    out.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return out;
}

// Makes the parent folders first and replaces a file already there. The stream is a temporary that
// closes at the end of its statement, so quen later reads the whole text.
void write(const std::filesystem::path& file, const std::string& text) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << text;
}

TEST(BadInput, EndsWithAClearMessageAndAFailingStatus) {
    struct Case {
        const char* name;
        // Prepares the Quen directory (a copy of the built one) and names quen's arguments.
        std::function<std::string(const std::filesystem::path& dir)> prepare;
        int status;
        const char* says;
    } cases[] = {
        {"a folder as the script", [](const auto& dir) { return "run " + dir.string(); }, 2,
         "is a folder, not a file"},
        {"a script line that reads a missing word",
         [](const auto& dir) {
             write(dir / "s.quen", "# items of nothing\nexpect items\n");
             return "run " + (dir / "s.quen").string();
         },
         1, "s.quen:2: usage: expect items OBJECT"},
        {"an alias to a folder that is not there",
         [](const auto&) { return std::string("check --alias Quen=/nonexistent/quen"); }, 2,
         "/nonexistent/quen"},
        {"a class form whose class box holds its ancestor's name",
         [](const auto& dir) {
             // "Outer" and "outer" differ only in case and must still count as the same class.
             write(dir / "Corvane.json", R"({"title": "Corvane", "page": {"children": [
                 {"type": "box", "name": "Outer", "children": [
                   {"type": "box", "name": "Inner", "children": [
                     {"type": "box", "name": "outer"}]}]}]}})");
             return "check --alias Quen=" + dir.string();
         },
         2, "the box Corvane.Page.Outer.Inner.outer names the class \"outer\" again"},
        {"a design holding a number beyond any double",
         [](const auto& dir) {
             // 1e400 exceeds the largest double, about 1.8e308. It fills columns 33 to 37, and the
             // message points at its last character.
             write(dir / "Huge.json", R"({"title": "Huge", "page": {"w": 1e400, "h": 100}})");
             return "check --alias Quen=" + dir.string() + " Huge";
         },
         1, "Huge.json:1:37: the file: error: a number is out of range"},
        {"a design at the run time holding a number beyond any double",
         [](const auto& dir) {
             write(dir / "Huge.json", R"({"title": "Huge", "page": {"w": 1e400, "h": 100}})");
             write(dir / "s.quen", "open Huge\n");
             return "run --alias Quen=" + dir.string() + " " + (dir / "s.quen").string();
         },
         1, "s.quen:1: design "},
        {"a fixture holding a number beyond any double",
         [](const auto& dir) {
             // build-data refuses a data folder without designs/, so an empty one lets the run get
             // as far as the fixture.
             std::filesystem::create_directories(dir / "source/designs");
             write(dir / "source/tables/Huge.json",
                   R"({"columns": [{"name": "A", "type": "N"}], "rows": [[1e400]]})");
             return "build-data " + (dir / "source").string() + " " + (dir / "out").string();
         },
         1, "Huge.json: a number is out of range"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new directory for each case keeps one case's broken files from reaching the next; it
        // must outlive the run.
        testing::TestDesktop t(/*shipped=*/true);
        Outcome out = runQuen(c.prepare(t.dir()));
        EXPECT_EQ(out.status, c.status) << out.output;
        EXPECT_THAT(out.output, HasSubstr(c.says));
    }
}

}  // namespace
}  // namespace quen
