// Designs that do not load say which file and what is wrong.
#include <gtest/gtest.h>

#include <filesystem>

#include "host/core/Failure.h"
#include "host/desktop/Design.h"
#include "host/tables/TCursor.h"
#include "tests/support/TestDesktop.h"

namespace quen {
namespace {

// A page holding boxes nested depth deep.
std::string nestedBoxes(int depth) {
    // The closing text grows in step with the opening one, so the JSON balances at any depth. A
    // depth of 2 gives two opened boxes followed by "]}]}", and 0 gives an empty page.
    std::string open, close;
    for (int i = 0; i < depth; ++i) {
        open += R"({"type": "box", "children": [)";
        close += "]}";
    }
    return R"({"title": "T", "page": {"children": [)" + open + close + "]}}";
}

// A design with one list of count items, all "i". The list is named l, which is why the fault
// about it speaks of T.Page.l.
std::string withItems(std::size_t count) {
    std::string items;
    // The comma goes before every item but the first, since JSON allows none at the end: a count
    // of 3 gives "i","i","i".
    for (std::size_t i = 0; i < count; ++i) items += i ? ",\"i\"" : "\"i\"";
    return R"({"title": "T", "page": {"children": [{"type": "list", "name": "l", "items": [)" +
           items + "]}]}}";
}

// A design with one box, b, carrying the given keys. They are pasted in as raw JSON after a comma,
// so they must be whole pairs without a trailing comma; numbers too large for a C++ type reach the
// parser as written.
std::string box(const std::string& keys) {
    return R"({"title": "T", "page": {"children": [{"type": "box", "name": "b", )" + keys + "}]}}";
}

// Two limits on depth are told apart here. Each box adds an object and an array, so 50 boxes make
// 103 levels of JSON with the three around them: under 128, yet too deep for objects. 20,000 boxes
// pass 128 and get the other message.
TEST(Designs, FaultsNameTheFileThePlaceAndTheFault) {
    struct Case {
        const char* name;
        std::string json;
        // A part of the message, not the whole of it, so the wording around it may change.
        const char* expected;
    } cases[] = {
        {"not json", "{\"title\": ", "not valid JSON"},
        {"no title", R"({"page": {"w": 10, "h": 10}})", "a design needs a \"title\""},
        {"no page", R"({"title": "T"})", "a design needs a \"page\""},
        {"unknown kind",
         R"({"title": "T", "page": {"children": [{"type": "gizmo", "name": "g"}]}})",
         "there is no kind of object called \"gizmo\""},
        {"bad number",
         R"({"title": "T", "page": {"children": [{"type": "box", "name": "b", "x": "ten"}]}})",
         "T.Page.b: \"x\" must be a whole number"},
        {"bad colour",
         R"({"title": "T", "page": {"children": [{"type": "box", "name": "b", "color": "mauve"}]}})",
         "unknown colour \"mauve\""},
        {"unknown key",
         R"({"title": "T", "page": {"children": [{"type": "box", "name": "b", "colour": "red"}]}})",
         "unknown key \"colour\""},
        {"picture path",
         R"({"title": "T", "page": {"children": [{"type": "bitmap", "name": "p", "picture": "../x.png"}]}})",
         "a picture is a plain file name"},
        {"items on a box",
         R"({"title": "T", "page": {"children": [{"type": "box", "name": "b", "items": ["x"]}]}})",
         "T.Page.b: \"items\" belongs to a list, not to a box"},
        {"display on a text",
         R"({"title": "T", "page": {"children": [{"type": "text", "name": "t", "display": "checkbox"}]}})",
         "\"display\" belongs to a field, not to a text"},
        {"check values on a plain field",
         R"({"title": "T", "page": {"children": [{"type": "field", "name": "f", "checked": "Y"}]}})",
         "\"checked\" belongs to a check box, not to a field"},
        {"picture on a button",
         R"({"title": "T", "page": {"children": [{"type": "button", "name": "b", "picture": "x.svg"}]}})",
         "\"picture\" belongs to a bitmap, not to a button"},
        {"a number beyond any double", box(R"("x": 1e400)"), "a number is out of range"},
        {"a position beyond an int", box(R"("x": 4294967396)"),
         "T.Page.b: \"x\" must be a whole number from -1000000 to 1000000, not 4294967396"},
        {"a position far below", box(R"("y": -9223372036854775808)"),
         "\"y\" must be a whole number from -1000000 to 1000000"},
        {"a height at the int limit", box(R"("h": 2147483647)"),
         "\"h\" must be a whole number from -1000000 to 1000000, not 2147483647"},
        {"a width far to the left", box(R"("w": -1000001)"),
         "\"w\" must be a whole number from -1000000 to 1000000, not -1000001"},
        {"a colour part beyond an int", box(R"("color": [4294967301, 0, 0])"),
         "colour parts must be whole numbers from 0 to 255, not 4294967301"},
        {"a colour part beyond an int64", box(R"("color": [0, 18446744073709551615, 0])"),
         "colour parts must be whole numbers from 0 to 255, not 18446744073709551615"},
        {"a font size beyond an int", box(R"("font": {"size": 4294967396})"),
         "\"size\" must be a whole number from -2147483648 to 2147483647"},
        {"a window beyond the limit", R"({"title": "T", "window": {"x": 4294967396}, "page": {}})",
         "the window: \"x\" must be a whole number from -1000000 to 1000000"},
        {"boxes nested 20,000 deep", nestedBoxes(20000), "nested deeper than 128 levels"},
        {"an array nested 200,000 deep",
         R"({"title": "T", "page": {}, "comment": )" + std::string(200000, '[') +
             std::string(200000, ']') + "}",
         "arrays and objects are nested deeper than 128 levels"},
        {"boxes one deeper than the limit", nestedBoxes(50),
         "objects are nested deeper than 50 levels"},
        {"a list of too many items", withItems(100001),
         "T.Page.l: \"items\" holds 100001 items; a list holds at most 100000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new desktop for each case, so that no earlier Broken design can answer for this one.
        testing::TestDesktop t;
        t.writeDesign("Broken", c.json);
        try {
            t.desktop().openForm(":Quen:Broken");
            // Reached only if openForm threw nothing. It records the failure without throwing, so
            // the remaining cases still run.
            ADD_FAILURE() << "the design loaded";
        } catch (const Failure& f) {
            std::string what = f.what();
            // The file is checked apart from the fault, as every case must name it, even one whose
            // text is not JSON and so has no title to go by.
            EXPECT_NE(what.find("Broken.json"), std::string::npos) << what;
            EXPECT_NE(what.find(c.expected), std::string::npos) << what;
        }
    }
}

TEST(Designs, TheLimitsThemselvesLoad) {
    // Each value is the last one allowed, paired with a case above that goes one further: 49 boxes
    // load and 50 do not, because the page itself counts as a level; 100000 items load and 100001
    // do not. The box covers both ends of the range for positions.
    for (const std::string& json : {nestedBoxes(49), withItems(100000),
                                    box(R"("x": -1000000, "y": 1000000, "w": 1000000)")}) {
        testing::TestDesktop t;
        t.writeDesign("AtTheLimit", json);
        EXPECT_NO_THROW(t.desktop().openForm(":Quen:AtTheLimit"));
    }
}

// Entries of the alias folder that are gone when looked at (a link to nothing looks the
// same as a side file removed meanwhile) hide neither a design nor a table behind them.
TEST(Designs, FoundAmongEntriesGoneWhenLookedAt) {
    testing::TestDesktop t(/*shipped=*/true);
    // The links point to a path that does not exist, so each is listed in the folder but fails
    // when followed. A folder is listed in no fixed order; with 40 of them, some are likely to
    // come before the entry being looked for.
    for (int i = 0; i < 40; ++i)
        std::filesystem::create_symlink(t.dir() / "nowhere",
                                        t.dir() / ("TABTEXT.db-shm" + std::to_string(i)));
    t.writeDesign("Among", box(R"("x": 1)"));
    EXPECT_NO_THROW(t.desktop().openForm(":Quen:Among"));
    // The table is opened as well as the form, since the links carry the start of its file name
    // and could be mistaken for it.
    TCursor table;
    EXPECT_NO_THROW(table.open(t.desktop(), ":Quen:TABTEXT"));
}

TEST(Designs, NamesNeverReachOutsideTheirAlias) {
    testing::TestDesktop t;
    // Covers a step up out of the folder, a path into a subfolder, a bare "..", an alias that does
    // not exist and an alias with no name after it.
    for (const char* spec : {":Quen:../etc", ":Quen:a/b", "..", ":Nowhere:Form", ":Quen"}) {
        SCOPED_TRACE(spec);
        // Only the type is checked: each must end as a Failure, whatever its message says.
        EXPECT_THROW(t.desktop().openForm(spec), Failure);
    }
}

TEST(Designs, ObjectsStandWhereTheDesignPutsThem) {
    testing::TestDesktop t;
    t.writeDesign("Place", R"({"title": "Place", "window": {"x": 1500, "y": 600},
        "page": {"w": 3000, "h": 2000, "children": [
          {"type": "box", "name": "b", "x": 100, "y": 200, "w": 1000, "h": 800, "children": [
            {"type": "text", "x": 30, "y": 40, "w": 500, "h": 200, "text": "hi"}]}]}})");
    // Asked for in lower case and without an alias, the design written as "Place" is still found.
    OpenForm& form = t.desktop().openForm("place");
    Object& box = *form.root().find("b");
    // The text has no name in the design and is reached by one made from its kind and a number.
    Object& text = *form.root().find("#text1");
    EXPECT_EQ(text.text(), "hi");
    // The offsets of all containers add up: x is 1500 + 100 + 30 = 1630, and y is 600 + 200 + 40
    // plus the title bar, which lies between the window's top and the page.
    EXPECT_EQ(text.screenOrigin(), (Point{1500 + 130, 600 + kTitleBarTwips + 240}));
    // The text's own corner, seen from the box, is its place in the design; the window and the
    // box's position drop out.
    EXPECT_EQ(text.convertPoint({0, 0}, box), (Point{30, 40}));
    // The design's page size excludes the title bar, so the window is taller than the page by that
    // much, and its width is the same.
    EXPECT_EQ(form.window(), (Rect{1500, 600, 3000, 2000 + kTitleBarTwips}));
}

}  // namespace
}  // namespace quen
