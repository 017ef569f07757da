// The canonical design text: its rules by example, every shipped design through it, and a
// one-object change as a one-line change.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/designer/AtomicFile.h"
#include "app/designer/DesignKeyOrder.h"
#include "app/designer/DesignWriter.h"
#include "app/designer/FormatDesigns.h"
#include "host/core/Failure.h"
#include "host/desktop/Design.h"
#include "tests/support/DesignerData.h"
#include "tests/support/RunQuen.h"
#include "tests/support/TempFolder.h"

namespace quen {
namespace {

using nlohmann::ordered_json;

// The schema is read on the first call only, and the reference stays good for the rest of the run,
// so tests can call this freely.
const DesignKeyOrder& order() {
    static const DesignKeyOrder published =
        DesignKeyOrder::fromFile(QUEN_SOURCE_DIR "/docs/design.schema.json");
    return published;
}

// Reading and writing in one step, the pair of calls that most tests here compare. Text that
// cannot be read throws a Failure.
std::string canonical(const std::string& text) {
    return writeDesign(readDesignText(text, "test"), order());
}

// getline drops the line ends, and a final newline adds no empty last entry. Whether a text ends
// in a newline cannot be seen from the result and needs a check of its own.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// The cases fix the layout: two blanks more for each level, a line for each child, children as the
// last key of its object. Numbers lose their spelling but not their value: 300.0 becomes 300,
// 1.5e3 becomes 1500 and -0.0 becomes 0.
TEST(DesignWriter, WritesEachRuleOfTheCanonicalText) {
    struct Case {
        const char* name;
        const char* input;
        const char* expected;
    };
    // Unknown content is moved, not lost. "Button" gets the order of its kind but keeps its
    // capital, the unknown type "odd" still has x ahead of its own q, and a bare 7 among the
    // children stays in its place.
    const Case cases[] = {
        {"form keys one a line, in the schema's order, the window's too",
         R"({"page": {"w": 10, "h": 5}, "window": {"shown": true, "x": 1, "y": 2}, "title": "T"})",
         "{\n"
         "  \"title\": \"T\",\n"
         "  \"window\": {\"x\": 1, \"y\": 2, \"shown\": true},\n"
         "  \"page\": {\"w\": 10, \"h\": 5}\n"
         "}\n"},
        {"an object's keys on its line in its kind's order, children below, comment before them",
         R"({"title": "T", "page": {"children": [
              {"children": [{"text": "a", "type": "text"}], "comment": "c", "x": 3, "type": "box"}],
             "w": 1}})",
         "{\n"
         "  \"title\": \"T\",\n"
         "  \"page\": {\"w\": 1, \"children\": [\n"
         "    {\"type\": \"box\", \"x\": 3, \"comment\": \"c\", \"children\": [\n"
         "      {\"type\": \"text\", \"text\": \"a\"}\n"
         "    ]}\n"
         "  ]}\n"
         "}\n"},
        {"whole numbers written whole, others as they are",
         R"({"title": "T", "page": {"w": 300.0, "h": 1.5e3, "children": [{"type": "line", "x": -0.0}]}})",
         "{\n"
         "  \"title\": \"T\",\n"
         "  \"page\": {\"w\": 300, \"h\": 1500, \"children\": [\n"
         "    {\"type\": \"line\", \"x\": 0}\n"
         "  ]}\n"
         "}\n"},
        {"a font's keys in order, a check box field's own keys, texts kept as they are",
         R"({"title": "Ä¬", "page": {"children": [{"unchecked": "n", "checked": "y", "display": "checkbox",
             "font": {"bold": true, "family": "Arial"}, "type": "field", "name": "_B_x¬3"}]}})",
         "{\n"
         "  \"title\": \"Ä¬\",\n"
         "  \"page\": {\"children\": [\n"
         "    {\"type\": \"field\", \"name\": \"_B_x¬3\", \"font\": {\"family\": \"Arial\", "
         "\"bold\": true}, \"display\": \"checkbox\", \"checked\": \"y\", \"unchecked\": \"n\"}\n"
         "  ]}\n"
         "}\n"},
        {"keys no kind lists after the listed ones as they came, nothing dropped",
         R"({"zeta": 1, "title": "T", "alpha": [1, {"b": 2, "a": 1}], "page": {"children": [
             {"type": "Button", "wrong": 1, "name": "B", "other": "x"}, 7, {"type": "odd", "q": 1, "x": 2}],
             "h": 2}})",
         "{\n"
         "  \"title\": \"T\",\n"
         "  \"page\": {\"h\": 2, \"children\": [\n"
         "    {\"type\": \"Button\", \"name\": \"B\", \"wrong\": 1, \"other\": \"x\"},\n"
         "    7,\n"
         "    {\"type\": \"odd\", \"x\": 2, \"q\": 1}\n"
         "  ]},\n"
         "  \"zeta\": 1,\n"
         "  \"alpha\": [1, {\"b\": 2, \"a\": 1}]\n"
         "}\n"},
        {"empty children and items stay on the line",
         R"({"title": "T", "page": {"children": [{"type": "list", "items": [], "children": []}]}})",
         "{\n"
         "  \"title\": \"T\",\n"
         "  \"page\": {\"children\": [\n"
         "    {\"type\": \"list\", \"items\": [], \"children\": []}\n"
         "  ]}\n"
         "}\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string once = canonical(c.input);
        EXPECT_EQ(once, c.expected);
        // Writing canonical text again must change nothing, or repeated formatting would keep
        // altering files.
        EXPECT_EQ(canonical(once), once) << "canonical text is its own canonical text";
    }
}

TEST(DesignWriter, RefusesWhatTheLoaderRefusesToRead) {
    EXPECT_THROW(canonical("{\"title\": "), Failure);
    // These brackets are balanced, so the refusal is not one of broken syntax as in the line
    // above.
    EXPECT_THROW(canonical(std::string(200, '[') + std::string(200, ']')), Failure);
}

// Each kind's keys come as the schema lists them; children, which holds the lines below,
// comes last.
TEST(DesignWriter, TakesEachKindsOrderFromTheSchema) {
    std::ifstream in(QUEN_SOURCE_DIR "/docs/design.schema.json");
    // Has to be ordered_json: plain json sorts the keys, and the order under test would be gone
    // before the comparison.
    const ordered_json schema = ordered_json::parse(in);
    for (const auto& [name, def] : schema.at("definitions").items()) {
        // Definitions with another ending are not kinds of object and have no order to compare.
        if (!name.ends_with("Object")) continue;
        SCOPED_TRACE(name);
        std::vector<std::string> listed;
        for (const auto& [key, _] : def.at("properties").items()) listed.push_back(key);
        // Six is the length of "Object", so "boxObject" would give "box".
        std::string kind = name.substr(0, name.size() - 6);
        // A check box is no type of its own but a field whose display is "checkbox", so its order
        // is asked for by type and display together.
        const bool checkBox = kind == "checkBoxField";
        EXPECT_EQ(order().object(checkBox ? "field" : kind, checkBox ? "checkbox" : ""), listed);
        // The same question in other capitals: type and display are matched without regard to
        // case. For the other kinds it repeats the line above.
        EXPECT_EQ(order().object(checkBox ? "FIELD" : kind, checkBox ? "CheckBox" : ""), listed);
    }
}

// Every shipped design after one fmt: canonical text reads back to the same design and
// writes back to the same bytes, and no line ends in a blank. The shipped files are kept
// canonical, so that a design's history reads as its changes.
TEST(DesignWriter, ShippedDesignsRoundTripAfterOneFormat) {
    // Counts the designs visited, so that an empty folder cannot pass for success at the end.
    int seen = 0;
    for (const auto& entry : std::filesystem::directory_iterator(QUEN_SOURCE_DIR "/data/designs")) {
        if (entry.path().extension() != ".json") continue;
        ++seen;
        SCOPED_TRACE(entry.path().filename().string());
        const std::string text = readWholeFile(entry.path());
        const std::string once = canonical(text);
        EXPECT_EQ(canonical(once), once);
        EXPECT_EQ(once, text) << "quen fmt leaves the shipped designs as they are";
        // Plain json compares objects without regard to key order, so this holds the content equal
        // even where the text comparison above fails.
        EXPECT_EQ(nlohmann::json::parse(once), nlohmann::json::parse(text));
        EXPECT_EQ(once.back(), '\n');
        for (const std::string& line : linesOf(once))
            EXPECT_TRUE(line.empty() || line.back() != ' ') << line;
    }
    EXPECT_GE(seen, 6);
}

// A form of 100 objects in boxes of ten: moving one changes its line and no other.
TEST(DesignWriter, MovingOneObjectOfAHundredChangesOnlyItsLine) {
    const ordered_json design = testing::hundredObjectDesign();
    const std::string before = writeDesign(design, order());
    // Starts from the written text and not from the design in memory, the way a design is read
    // from disk and then changed.
    ordered_json moved = readDesignText(before, "before");
    // The seventh object of the fifth box, counting from 0. Both coordinates stand on its one
    // line, so two changed values still make one changed line.
    moved["page"]["children"][4]["children"][6]["x"] = 615;
    moved["page"]["children"][4]["children"][6]["y"] = 2010;
    const std::string after = writeDesign(moved, order());

    const auto a = linesOf(before), b = linesOf(after);
    // Fatal, because the loop below indexes b by the length of a.
    ASSERT_EQ(a.size(), b.size());
    std::vector<std::string> changed;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i]) changed.push_back(b[i]);
    ASSERT_EQ(changed.size(), 1u);
    // Six blanks are three levels of two: page, box, field. The comma is there because F6 is not
    // the last in its box.
    EXPECT_EQ(changed[0],
              "      {\"type\": \"field\", \"name\": \"F6\", \"x\": 615, \"y\": 2010, \"w\": 900, "
              "\"h\": 255},");
}

class FormatDesignsTest : public ::testing::Test {
  protected:
    std::filesystem::path write(const std::string& name, const std::string& text) {
        // The stream is closed when the statement ends, so callers can read or format the file at
        // once.
        std::ofstream(dir_ / name) << text;
        return dir_ / name;
    }
    testing::TempFolder dir_{"fmt"};
};

// The last argument of formatDesigns chooses a check. With either value the result lists the files
// that differ, so the same call after a rewrite must come back empty.
TEST_F(FormatDesignsTest, RewritesOnlyWhatDiffersAndChecksWithoutWriting) {
    const std::string good = canonical(R"({"title": "A", "page": {"w": 1}})");
    // The same content as the canonical text, but with page ahead of title and a 1.0 that is
    // written as 1.
    const std::string loose = R"({"page": {"w": 1.0}, "title": "B"})";
    auto a = write("A.json", good), b = write("B.json", loose);

    EXPECT_EQ(formatDesigns({a, b}, order(), true), std::vector<std::filesystem::path>{b});
    EXPECT_EQ(readWholeFile(b), loose) << "a check writes nothing";

    EXPECT_EQ(formatDesigns({a, b}, order(), false), std::vector<std::filesystem::path>{b});
    EXPECT_EQ(readWholeFile(b), "{\n  \"title\": \"B\",\n  \"page\": {\"w\": 1}\n}\n");
    EXPECT_EQ(readWholeFile(a), good);
    EXPECT_TRUE(formatDesigns({a, b}, order(), true).empty());
    EXPECT_NO_THROW(loadDesign(b));
}

TEST_F(FormatDesignsTest, WritesNothingWhenOneFileIsNotJson) {
    const std::string loose = R"({"page": {}, "title": "B"})";
    // The good file is listed ahead of the broken one and still has to stay as it is, so nothing
    // may be written until the whole list has been read.
    auto b = write("B.json", loose), bad = write("Bad.json", "{\"title\"");
    EXPECT_THROW(formatDesigns({b, bad}, order(), false), Failure);
    EXPECT_EQ(readWholeFile(b), loose);
    EXPECT_THROW(formatDesigns({dir_ / "Missing.json"}, order(), false), Failure);
}

// The last argument says whether the former content is kept under the name with "~".
TEST_F(FormatDesignsTest, AnAtomicWriteKeepsThePreviousFileWhenAsked) {
    auto f = write("F.json", "one");
    writeFileAtomically(f, "two", true);
    EXPECT_EQ(readWholeFile(f), "two");
    EXPECT_EQ(readWholeFile(dir_ / "F.json~"), "one");
    writeFileAtomically(f, "three", false);
    EXPECT_EQ(readWholeFile(f), "three");
    // The write of "three" was told to keep nothing, so it leaves the older copy alone: it still
    // says "one", not "two".
    EXPECT_EQ(readWholeFile(dir_ / "F.json~"), "one");
    std::size_t files = 0;
    // Each regular file adds 1, so the two are F.json and F.json~.
    for (const auto& e : std::filesystem::directory_iterator(dir_)) files += e.is_regular_file();
    EXPECT_EQ(files, 2u) << "no temporary file is left behind";
    EXPECT_THROW(writeFileAtomically(dir_ / "no-such" / "F.json", "x", true), Failure);
}

// The cases run in order on the same two files: the fourth rewrites B.json, and the fifth passes
// only because of that. The status is 0 for success, 1 when a check finds a difference and 2 when
// a file cannot be read.
TEST_F(FormatDesignsTest, TheCommandChecksAndWritesAsTold) {
    const std::string loose = R"({"page": {"w": 1.0}, "title": "B"})";
    auto a = write("A.json", canonical(loose)), b = write("B.json", loose);
    struct Case {
        const char* name;
        std::vector<std::string> args;
        int status;
        // out is compared whole, err only as a part of what was printed, so an empty err accepts
        // anything there.
        std::string out, err;
    } cases[] = {
        {"a check names what differs",
         {"fmt", "--check", a, b},
         1,
         "not canonical: " + b.string() + "\n",
         ""},
        {"a check of canonical files is quiet", {"fmt", "--check", a}, 0, "", ""},
        {"a missing file is named", {"fmt", (dir_ / "None.json").string()}, 2, "", "None.json"},
        {"formatting names what it wrote", {"fmt", a, b}, 0, "formatted: " + b.string() + "\n", ""},
        {"after it, the check passes", {"fmt", "--check", a, b}, 0, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Outcome o = runQuen(c.args);
        EXPECT_EQ(o.status, c.status);
        EXPECT_EQ(o.out, c.out);
        EXPECT_NE(o.err.find(c.err), std::string::npos) << o.err;
    }
    write("Bad.json", "[1,");
    Outcome bad = runQuen({"fmt", (dir_ / "Bad.json").string()});
    EXPECT_EQ(bad.status, 2);
    // The message names the command, then the design's full path, then the reason, so that a run
    // over many files tells which one is broken.
    EXPECT_NE(bad.err.find("quen fmt: design " + (dir_ / "Bad.json").string() + ": not valid JSON"),
              std::string::npos)
        << bad.err;
}

}  // namespace
}  // namespace quen
