// Designs that do not load say which file and what is wrong.
#include <gtest/gtest.h>

#include "host/core/Failure.h"
#include "host/desktop/Design.h"
#include "tests/support/TestDesktop.h"

namespace quen {
namespace {

TEST(Designs, FaultsNameTheFileThePlaceAndTheFault) {
    struct Case {
        const char* name;
        const char* json;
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
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing::TestDesktop t;
        t.writeDesign("Broken", c.json);
        try {
            t.desktop().openForm(":Quen:Broken");
            ADD_FAILURE() << "the design loaded";
        } catch (const Failure& f) {
            std::string what = f.what();
            EXPECT_NE(what.find("Broken.json"), std::string::npos) << what;
            EXPECT_NE(what.find(c.expected), std::string::npos) << what;
        }
    }
}

TEST(Designs, NamesNeverReachOutsideTheirAlias) {
    testing::TestDesktop t;
    for (const char* spec : {":Quen:../etc", ":Quen:a/b", "..", ":Nowhere:Form", ":Quen"}) {
        SCOPED_TRACE(spec);
        EXPECT_THROW(t.desktop().openForm(spec), Failure);
    }
}

TEST(Designs, ObjectsStandWhereTheDesignPutsThem) {
    testing::TestDesktop t;
    t.writeDesign("Place", R"({"title": "Place", "window": {"x": 1500, "y": 600},
        "page": {"w": 3000, "h": 2000, "children": [
          {"type": "box", "name": "b", "x": 100, "y": 200, "w": 1000, "h": 800, "children": [
            {"type": "text", "x": 30, "y": 40, "w": 500, "h": 200, "text": "hi"}]}]}})");
    OpenForm& form = t.desktop().openForm("place");
    Object& box = *form.root().find("b");
    Object& text = *form.root().find("#text1");
    EXPECT_EQ(text.text(), "hi");
    EXPECT_EQ(text.screenOrigin(), (Point{1500 + 130, 600 + kTitleBarTwips + 240}));
    EXPECT_EQ(text.convertPoint({0, 0}, box), (Point{30, 40}));
    EXPECT_EQ(form.window(), (Rect{1500, 600, 3000, 2000 + kTitleBarTwips}));
}

}  // namespace
}  // namespace quen
