// The date tool's design and its two arrow pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <sstream>
#include <vector>

#include "datepicker/DateToolParts.h"
#include "host/desktop/OpenForm.h"
#include "host/objects/Object.h"
#include "tests/datepicker/DateToolFixture.h"

namespace quen::testing {
namespace {

TEST_F(DateToolTest, TheDesignPlacesEveryObject) {
    t.play("open :Quen:Almuth");
    OpenForm& f = tool();
    EXPECT_EQ(f.style().frame, WindowFrame::Dialog);
    EXPECT_FALSE(f.style().titleBar);
    EXPECT_TRUE(f.style().modal);
    EXPECT_EQ(f.window().w, 2055);
    EXPECT_EQ(f.window().h, 2610);
    // Each rectangle is relative to the object's container: #box1 sits at 0, 0 and has the full
    // size of DATEBOX, which is itself at 15, 15 on the page.
    struct Case {
        const char* path;
        Rect rect;
        ObjectKind kind;
    } cases[] = {
        {"DateTool.Page", {0, 0, 2055, 2610}, ObjectKind::Page},
        {"DateTool.Page.DATEBOX", {15, 15, 2025, 2580}, ObjectKind::Box},
        {"DateTool.Page.DATEBOX.#box1", {0, 0, 2025, 2580}, ObjectKind::Box},
        {"DateTool.Page.DATEBOX.#box1.#box2", {15, 15, 1995, 2550}, ObjectKind::Box},
        {"DateTool.Page.DATEBOX.#box1.#box2.#bitmap3", {73, 45, 308, 345}, ObjectKind::Bitmap},
        {"DateTool.Page.DATEBOX.#box1.#box2.day", {321, 90, 315, 225}, ObjectKind::Text},
        {"DateTool.Page.DATEBOX.#box1.#box2.month", {636, 90, 480, 225}, ObjectKind::Text},
        {"DateTool.Page.DATEBOX.#box1.#box2.year", {1116, 90, 510, 225}, ObjectKind::Text},
        {"DateTool.Page.DATEBOX.#box1.#box2.#bitmap4", {1606, 60, 323, 285}, ObjectKind::Bitmap},
        {"DateTool.Page.DATEBOX.#box1.#box2.#text5", {15, 330, 1935, 225}, ObjectKind::Text},
        // The separator strip lies beneath the separator line.
        {"DateTool.Page.DATEBOX.#box1.#box2.#box6", {15, 615, 1830, 45}, ObjectKind::Box},
        {"DateTool.Page.DATEBOX.#box1.#box2.#box7", {30, 600, 1935, 30}, ObjectKind::Box},
        {"DateTool.Page.DATEBOX.#box1.#box2.MBox", {270, 2220, 1410, 285}, ObjectKind::Box},
        {"DateTool.Page.DATEBOX.#box1.#box2.MBox.AboutBox", {15, 15, 1380, 255}, ObjectKind::Text},
    };
    std::map<std::string, Object*> byPath;
    std::vector<Object*> all{&f.root()};
    // Walks the tree level by level. The vector grows while the loop runs, so the size is read
    // again on each pass and elements are reached by index; an iterator could be invalidated by
    // push_back.
    for (std::size_t i = 0; i < all.size(); ++i) {
        byPath[all[i]->path()] = all[i];
        for (const auto& c : all[i]->children()) all.push_back(c.get());
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // Must stop the test here, because operator[] on a missing path would insert a null
        // pointer that the next lines dereference.
        ASSERT_TRUE(byPath.count(c.path));
        EXPECT_EQ(byPath[c.path]->rect(), c.rect);
        EXPECT_EQ(byPath[c.path]->kind(), c.kind);
    }
    for (int k = 1; k <= almuth::kDayCells; ++k) {
        SCOPED_TRACE(k);
        Object& cell = object("s" + std::to_string(k));
        EXPECT_EQ(cell.container()->path(), "DateTool.Page.DATEBOX.#box1.#box2");
        // Seven cells to a row, columns 273 twips apart and rows 255. For k = 37 the column is 36
        // % 7 = 1 and the row 36 / 7 = 5, which gives x = 318 and y = 1965. That row ends at 2220,
        // just where MBox begins.
        Rect want{45 + 273 * ((k - 1) % 7), 690 + 255 * ((k - 1) / 7), 255, 255};
        EXPECT_EQ(cell.rect(), want);
    }
    // Only the day cells have names that begin with "s".
    std::vector<std::string> cells, wanted;
    for (Object* o : all)
        if (almuth::isDayCell(*o)) cells.push_back(o->name());
    for (int k = 1; k <= almuth::kDayCells; ++k) wanted.push_back("s" + std::to_string(k));
    // Order counts in this comparison, so the cells must also stand in the design from s1 upward.
    EXPECT_EQ(cells, wanted);
    for (Object* o : all) {
        if (o->kind() == ObjectKind::Text) {
            EXPECT_EQ(o->font().family, "Arial") << o->path();
        }
    }
    EXPECT_EQ(object("#text5").text(), " Su   Mo Tu We Th      Fr Sa");
    // The runs of spaces differ in length and are part of the expected text; the length check
    // makes a lost space show up as a number.
    EXPECT_EQ(object("#text5").text().size(), 28u);
    EXPECT_EQ(object("AboutBox").text(), "About ??");
    EXPECT_TRUE(object("MBox").transparent());
    EXPECT_TRUE(object("AboutBox").transparent());
}

// A picture read back from its SVG of pixel runs: one character per pixel, '.' gray,
// '#' black, 'o' white, '+' dark gray; fault says what is wrong with the file.
struct Picture {
    int w = 0;
    int h = 0;
    std::vector<std::string> rows;
    // Empty when every check passed. A later finding overwrites an earlier one, so it names the
    // last fault met and not the first.
    std::string fault;
};

// Reads the runs with a regular expression and paints them into rows of characters. A missing size
// or a run that does not fit ends the reading at once; other faults are noted and the reading goes
// on, so callers must look at fault before they use the rows.
Picture readPicture(const std::string& file) {
    // A file that cannot be opened reads as empty text and is then reported as having no <svg>
    // with a size.
    std::ifstream in(std::string(QUEN_SOURCE_DIR) + "/data/pictures/" + file);
    std::stringstream text;
    text << in.rdbuf();
    std::string svg = text.str();
    Picture p;
    std::smatch m;
    if (!std::regex_search(svg, m, std::regex(R"re(<svg [^>]*width="(\d+)" height="(\d+)")re"))) {
        p.fault = "no <svg> with a size";
        return p;
    }
    p.w = std::stoi(m[1]);
    p.h = std::stoi(m[2]);
    std::string view = "viewBox=\"0 0 " + std::to_string(p.w) + " " + std::to_string(p.h) + "\"";
    if (svg.find(view) == std::string::npos ||
        svg.find("preserveAspectRatio=\"none\"") == std::string::npos)
        p.fault = "the picture does not stretch to its bitmap's size";
    const std::map<std::string, char> colours = {
        {"#c0c0c0", '.'}, {"#000000", '#'}, {"#ffffff", 'o'}, {"#808080", '+'}};
    // A space stands for a pixel not drawn yet. It is none of the four colour characters, so the
    // checks below can tell overlaps and gaps from painted pixels.
    p.rows.assign(p.h, std::string(p.w, ' '));
    // Matches one exact form of rect, with its attributes in this order and a height of 1. Rects
    // of another form are skipped here and come to light in the count further down.
    std::regex run(
        R"re(<rect x="(\d+)" y="(\d+)" width="(\d+)" height="1" fill="(#[0-9a-f]{6})"/>)re");
    std::size_t runs = 0;
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), run); it != std::sregex_iterator();
         ++it, ++runs) {
        int x = std::stoi((*it)[1]), y = std::stoi((*it)[2]), n = std::stoi((*it)[3]);
        auto colour = colours.find((*it)[4]);
        // Has to come before the row is touched, since p.rows[y] and the replace rely on it. In a
        // picture 10 wide, a run with x = 8 and n = 2 just fits; n = 3 does not.
        if (colour == colours.end() || y >= p.h || x + n > p.w) {
            p.fault = "a run off the picture or of a fifth colour: " + it->str();
            return p;
        }
        std::string& row = p.rows[y];
        // Finds the first painted pixel at or after x. If it lies before x + n the run overlaps
        // it; with nothing painted there the result is npos, which is larger than any end.
        if (row.find_first_not_of(' ', x) < static_cast<std::size_t>(x + n))
            p.fault = "a pixel of row " + std::to_string(y) + " is drawn twice";
        // One rect per run: the run to its left has another colour.
        if (x > 0 && row[x - 1] == colour->second)
            p.fault = "a run of row " + std::to_string(y) + " is split";
        row.replace(x, n, n, colour->second);
    }
    std::size_t rects = 0;
    // Counts every "<rect" whatever its attributes. More of them than matched runs means that some
    // rect was left out of the picture built above.
    for (std::size_t at = svg.find("<rect"); at != std::string::npos;
         at = svg.find("<rect", at + 1))
        ++rects;
    if (rects != runs) p.fault = "a rect is not a one-pixel-high run";
    for (const auto& row : p.rows)
        if (row.find(' ') != std::string::npos) p.fault = "a pixel is left undrawn";
    return p;
}

TEST(DateToolArrows, ABlackTriangleLitAlongItsUprightEdgeAndShadedAlongItsSlants) {
    struct Case {
        const char* file;
        int w;
        int h;
        bool pointsLeft;
    } cases[] = {
        {"arrow-back.svg", 17, 23, true},
        {"arrow-forward.svg", 10, 20, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        Picture p = readPicture(c.file);
        // An assertion and not an expectation, because with a fault the rows may be missing or
        // half painted.
        ASSERT_EQ(p.fault, "");
        ASSERT_EQ(p.w, c.w);
        ASSERT_EQ(p.h, c.h);
        std::string drawn;
        for (const auto& row : p.rows) drawn += row + "\n";
        // Adds the picture as text to every failure below, so the row numbers in the messages can
        // be looked up.
        SCOPED_TRACE("\n" + drawn);
        // Read from the upright edge towards the point: gray, the white edge, black, the
        // dark gray slant, gray.
        std::regex triangleRow(R"(\.+o#*\+*\.*)");
        // Holds npos until the first row of the triangle sets the column; the rows after it must
        // have their white pixel in the same one.
        std::size_t upright = std::string::npos;
        std::vector<std::size_t> reach;  // per row of the triangle: where its slant ends
        for (int y = 0; y < p.h; ++y) {
            EXPECT_EQ(p.rows[y], p.rows[p.h - 1 - y]) << "not mirrored top to bottom";
            std::string row = p.rows[y];
            // Turns the back arrow round so that both pictures are read from the upright edge to
            // the point and one set of checks serves both. The mirror check above uses p.rows, so
            // it is not affected.
            if (c.pointsLeft) std::reverse(row.begin(), row.end());
            if (row == std::string(p.w, '.')) continue;
            EXPECT_TRUE(std::regex_match(row, triangleRow)) << "row " << y << ": " << row;
            if (upright == std::string::npos) upright = row.find('o');
            EXPECT_EQ(row.find('o'), upright) << "row " << y;
            if (row.find('#') != std::string::npos) {
                EXPECT_NE(row.find('+'), std::string::npos) << "row " << y << " lacks its shade";
            }
            // The column of the last pixel that is not gray, counted from the upright edge's side.
            reach.push_back(row.find_last_not_of('.'));
        }
        // front and the dereference of widest below need at least one row.
        ASSERT_FALSE(reach.empty());
        EXPECT_EQ(p.rows.front(), std::string(p.w, '.'));
        // Widest in the middle, narrowing to the upright edge's ends: it points.
        auto widest = std::max_element(reach.begin(), reach.end());
        // At most two gray columns may follow the point: in the picture 17 wide it must reach
        // column 14 or beyond, leaving 15 and 16.
        EXPECT_GE(*widest, static_cast<std::size_t>(p.w - 3));
        // The widest row belongs to both halves: the rows up to it may not get shorter and the
        // rows from it on may not get longer.
        EXPECT_TRUE(std::is_sorted(reach.begin(), widest + 1));
        EXPECT_TRUE(std::is_sorted(widest, reach.end(), std::greater<>()));
        // The top row of the triangle is the white pixel alone. The mirror check makes the same
        // true of the bottom row.
        EXPECT_EQ(reach.front(), upright);
    }
}

}  // namespace
}  // namespace quen::testing
