// What the designer writes, as a diff reads it: every shipped design loaded and saved
// unchanged gives the bytes of one quen fmt, and moving one object of a hundred changes only
// that object's line between the two saves.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/designer/AtomicFile.h"
#include "app/designer/DesignEditor.h"
#include "app/designer/DesignEdits.h"
#include "app/designer/FormatDesigns.h"
#include "tests/support/DesignerData.h"
#include "tests/support/TempFolder.h"

namespace quen {
namespace {

using nlohmann::json;

// Only text ended by a newline counts as a line: "a\nb\nc" gives "a" and "b", and the unterminated
// "c" is dropped.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> out;
    std::size_t from = 0;
    for (std::size_t nl; (nl = text.find('\n', from)) != std::string::npos; from = nl + 1)
        out.push_back(text.substr(from, nl - from));
    return out;
}

class DesignerSaves : public ::testing::Test {
  protected:
    // Each call loads the file afresh, so a test can save with one editor and read the result back
    // with another.
    DesignEditor editorOf(const std::filesystem::path& file) const {
        return DesignEditor(file, testing::publishedKeyOrder(), testing::shippedClassPalette());
    }
    testing::TempFolder dir_{"saves"};
};

// Each design is copied twice, one copy going through formatDesigns and the other through an
// editor without edits, so the shipped files stay untouched.
TEST_F(DesignerSaves, EveryShippedDesignLoadedAndSavedUnchangedGivesTheBytesOfOneFormat) {
    int seen = 0;
    for (const auto& entry : std::filesystem::directory_iterator(QUEN_SOURCE_DIR "/data/designs")) {
        if (entry.path().extension() != ".json") continue;
        ++seen;
        SCOPED_TRACE(entry.path().filename().string());
        const auto formatted = dir_ / ("fmt-" + entry.path().filename().string());
        const auto designed = dir_ / entry.path().filename();
        std::filesystem::copy_file(entry.path(), formatted);
        std::filesystem::copy_file(entry.path(), designed);
        formatDesigns({formatted}, testing::publishedKeyOrder(), false);

        // The editor lives for this statement only. The second one below therefore loads what the
        // first wrote, which shows that saved text is a fixed point.
        editorOf(designed).save();
        EXPECT_EQ(readWholeFile(designed), readWholeFile(formatted));
        editorOf(designed).save();
        EXPECT_EQ(readWholeFile(designed), readWholeFile(formatted)) << "and again";
    }
    // Without a floor the test would pass on a folder holding no designs.
    EXPECT_GE(seen, 6);
}

TEST_F(DesignerSaves, MovingOneObjectOfAHundredChangesOnlyItsLineBetweenTwoSaves) {
    const auto file = dir_ / "Many.json";
    // The temporary stream closes at the end of this statement, so the whole text is on disk
    // before the editor loads it.
    std::ofstream(file) << testing::hundredObjectDesign().dump();
    DesignEditor editor = editorOf(file);
    std::size_t objects = editor.document().nodes().size();
    EXPECT_EQ(objects, 101u) << "the page and a hundred objects";
    // The dump is one line without the designer's layout. Saving once first keeps that change of
    // layout out of the comparison.
    editor.save();
    const std::string before = readWholeFile(file);

    std::string id;
    // The name is tested first, so parent is followed only for an object called F6, and the box
    // then settles which F6 is meant.
    for (const DesignNode* n : editor.document().nodes())
        if (n->text("name") == "F6" && n->parent->text("name") == "Box4") id = nodeId(n->id);
    editor.edit(json::parse(R"([{"do":"set","id":")" + id +
                            R"(","key":"x","value":615},{"do":"set","id":")" + id +
                            R"(","key":"y","value":2010}])"));
    editor.save();
    const std::string after = readWholeFile(file);

    const auto a = linesOf(before), b = linesOf(after);
    // The loop indexes b by the length of a, so unequal lengths must end the test here.
    ASSERT_EQ(a.size(), b.size());
    std::vector<std::string> changed;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i]) changed.push_back(b[i]);
    ASSERT_EQ(changed.size(), 1u);
    // The match covers the order of the keys and the spacing as well as both new values.
    EXPECT_NE(changed[0].find("\"name\": \"F6\", \"x\": 615, \"y\": 2010"), std::string::npos)
        << changed[0];
}

}  // namespace
}  // namespace quen
