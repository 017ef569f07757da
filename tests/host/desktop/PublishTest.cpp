// A publish describes only what changed since the one before, by the objects' change marks:
// nothing for a pointer move that changes nothing, the one field for a keystroke, and for each
// setter of each kind the object it changed, carried by the change the page is sent.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "host/desktop/Desktop.h"
#include "host/desktop/OpenForm.h"
#include "host/desktop/Snapshot.h"
#include "host/desktop/SnapshotChange.h"
#include "host/objects/BitmapObject.h"
#include "host/objects/BoxObject.h"
#include "host/objects/CheckBoxField.h"
#include "host/objects/ListObject.h"
#include "host/objects/Object.h"
#include "tests/support/TestDesktop.h"

namespace quen {
namespace {

using nlohmann::json;
using testing::TestDesktop;

// The starting values matter to the cases below. The check box holds "N", so it only becomes
// checked once "N" is made its first check value, and the panel has exactly one child, so hiding
// it takes two objects off the page.
constexpr const char* kSheet = R"({"title": "Sheet", "page": {"w": 9000, "h": 6000, "children": [
    {"type": "text", "name": "label", "x": 100, "y": 100, "w": 1500, "h": 300, "text": "Label"},
    {"type": "field", "name": "name", "x": 100, "y": 500, "w": 1500, "h": 300, "value": "Ann"},
    {"type": "field", "name": "other", "x": 100, "y": 900, "w": 1500, "h": 300, "value": "Bob"},
    {"type": "field", "name": "tick", "display": "checkbox", "value": "N",
     "x": 100, "y": 1300, "w": 1500, "h": 300},
    {"type": "button", "name": "go", "x": 2000, "y": 100, "w": 1200, "h": 400, "text": "Go"},
    {"type": "bitmap", "name": "picture", "x": 2000, "y": 600, "w": 600, "h": 600,
     "picture": "a.png"},
    {"type": "line", "name": "rule", "x": 2000, "y": 1300, "w": 1500, "h": 0},
    {"type": "list", "name": "choices", "x": 4000, "y": 100, "w": 1500, "h": 700,
     "items": ["one", "two", "three", "four", "five"]},
    {"type": "box", "name": "panel", "x": 4000, "y": 1000, "w": 3000, "h": 2000, "children": [
      {"type": "text", "name": "inner", "x": 100, "y": 100, "w": 1000, "h": 300,
       "text": "Inside"}]}]}})";

// The sheet open on a desktop that publishes to a sink keeping each change, with the names
// of the objects each publish describes.
struct Sheet {
    // The two callbacks capture this, so a Sheet has to stay where it was built for as long as its
    // desktop can publish.
    Sheet() {
        t.writeDesign("Sheet", kSheet);
        t.play("open Sheet");
        // The sink replaces change on each call and leaves it empty when the publish carries no
        // change. If a publish never reaches the sink, change still holds the one from before.
        t.desktop().setSnapshotSink([this](const Published& p) {
            ++published;
            change = p.change ? std::optional(json::parse(p.change->text())) : std::nullopt;
        });
        t.desktop().setDescribeWatch([this](const Object& o) { described.push_back(o.name()); });
        // This first publish sets the baseline that later ones are compared with. What it
        // described and sent is then cleared, so a test sees only its own effects. The published
        // count is not reset, which is why a test notes its value before acting.
        t.desktop().publish();
        described.clear();
        change.reset();
    }
    // The name must exist in the sheet, since the result of the search is dereferenced unchecked.
    // The search uses the current name, so after a rename the old one no longer finds the object.
    Object& object(const std::string& name) {
        return *t.desktop().findForm("Sheet")->root().find(name);
    }
    // Handles the input and publishes, as the loop does.
    void input(const Input& in) {
        t.desktop().handle(in);
        t.desktop().publish();
    }
    // The entry of the named object among the changed ones, null when there is none.
    const json* changed(const std::string& name) const {
        // Each key is tested before it is read, because [] on a const json may not be used with a
        // missing key. The pointer returned points into change, so it is good only until the next
        // publish that reaches the sink.
        if (!change || !change->contains("forms")) return nullptr;
        for (const json& form : (*change)["forms"]) {
            if (!form.contains("objects")) continue;
            for (const json& o : form["objects"])
                if (o["name"] == name) return &o;
        }
        return nullptr;
    }

    TestDesktop t;
    int published = 0;
    std::optional<json> change;
    std::vector<std::string> described;
};

TEST(Publish, APointerMoveDescribesNothingAndAKeystrokeItsFieldAlone) {
    Sheet sheet;
    const Point origin = sheet.object("label").screenOrigin();
    const int before = sheet.published;
    // The four moves land 50, 65, 80 and 95 to the right of the label's corner, so the pointer
    // really travels but stays over the same object.
    for (int step = 0; step < 4; ++step)
        sheet.input({InputKind::Move, Point{origin.x + 50 + step * 15, origin.y + 50}, "", 0});
    // The streamed front() is evaluated only when the expectation fails, and then the list has at
    // least one name.
    EXPECT_TRUE(sheet.described.empty()) << sheet.described.front();
    // An unchanged count shows that the sink was not called at all, which is stronger than being
    // called with an empty change.
    EXPECT_EQ(sheet.published, before);

    // The press moves the focus: the field shows its caret, and the focus entry moves.
    Object& name = sheet.object("name");
    const Point at = name.screenOrigin();
    sheet.input({InputKind::LeftDown, Point{at.x + 50, at.y + 50}, "", 0});
    sheet.input({InputKind::LeftUp, Point{at.x + 50, at.y + 50}, "", 0});
    // The press and release describe objects of their own as the focus moves, so they are dropped
    // to leave the keystroke alone in the list.
    sheet.described.clear();

    sheet.input({InputKind::Type, std::nullopt, "x", 0});
    EXPECT_EQ(sheet.described, std::vector<std::string>{"name"});
    ASSERT_TRUE(sheet.changed("name"));
    // Comparing with the field's own text, not a literal, keeps the check independent of where the
    // caret put the "x".
    EXPECT_EQ((*sheet.changed("name"))["text"], name.text());
    EXPECT_EQ((*sheet.change)["forms"][0]["objects"].size(), 1u);

    // Tab takes the focus on: the field it leaves and the one it comes to, and nothing else.
    sheet.described.clear();
    sheet.input({InputKind::Key, std::nullopt, "Tab", 0});
    // Sorting makes the check one of which objects were described, whatever order the publish
    // visited them in.
    std::sort(sheet.described.begin(), sheet.described.end());
    EXPECT_EQ(sheet.described, (std::vector<std::string>{"name", "other"}));
}

TEST(Publish, EverySetterOfEveryKindReachesThePage) {
    // The setter runs on object, but the entry looked up is that of shows, which may be a child. A
    // null now means only that the entry must be there, and its value is not compared.
    struct Case {
        const char* name;
        const char* object;
        std::function<void(Object&)> set;
        const char* shows;  // the object whose entry changes
        const char* key;    // and the key that changed there; "" for the object removed
        json now;
    };
    const Case cases[] = {
        {"a name", "label", [](Object& o) { o.setName("renamed"); }, "renamed", "name", "renamed"},
        {"a size", "label",
         [](Object& o) {
             o.setRect({100, 100, 1800, 300});
         },
         "label", "w", 1800},
        {"a move", "label",
         [](Object& o) {
             o.setRect({200, 100, 1500, 300});
         },
         "label", "x", json()},
        {"a move takes what is inside along", "panel",
         [](Object& o) {
             // The panel shifts 100 to the right while the child's own rectangle stays as it was,
             // yet the child's entry must still be sent.
             o.setRect({4100, 1000, 3000, 2000});
         },
         "inner", "x", json()},
        {"hidden", "label", [](Object& o) { o.setVisible(false); }, "label", "", json()},
        {"hidden with all inside", "panel", [](Object& o) { o.setVisible(false); }, "inner", "",
         json()},
        {"disabled", "go", [](Object& o) { o.setEnabled(false); }, "go", "disabled", true},
        {"a colour", "label",
         [](Object& o) {
             o.setColor({1, 2, 3});
         },
         "label", "color", json({1, 2, 3})},
        {"transparent", "label", [](Object& o) { o.setTransparent(true); }, "label", "color",
         json()},
        {"a frame", "label", [](Object& o) { o.setFrame(FrameStyle::Single); }, "label", "frame",
         "single"},
        {"a font", "label",
         [](Object& o) {
             o.setFont({"Courier", 10, true, false});
         },
         "label", "font",
         json({{"family", "Courier"}, {"size", 10}, {"bold", true}, {"italic", false}})},
        {"a text", "label", [](Object& o) { o.setValue(Value("Other")); }, "label", "text",
         "Other"},
        {"a field's value", "name", [](Object& o) { o.setValue(Value("Cy")); }, "name", "text",
         "Cy"},
        {"a button's caption", "go", [](Object& o) { o.setValue(Value("Stop")); }, "go", "text",
         "Stop"},
        {"a design id", "label", [](Object& o) { o.setDesignId(7); }, "label", "id", "d7"},
        {"a design id names the parent", "panel", [](Object& o) { o.setDesignId(8); }, "inner",
         "parent", "d8"},
        {"check values", "tick", [](Object& o) { o.as<CheckBoxField>().setCheckValues("N", "Y"); },
         "tick", "checked", true},
        {"a picture", "picture", [](Object& o) { o.as<BitmapObject>().setPicture("b.png"); },
         "picture", "picture", "/pictures/b.png"},
        {"items", "choices",
         [](Object& o) {
             o.as<ListObject>().setItems({"x", "y"});
         },
         "choices", "items", json({"x", "y"})},
        {"a selection", "choices", [](Object& o) { o.as<ListObject>().setSelection(2); }, "choices",
         "selection", 2},
        {"a top item", "choices", [](Object& o) { o.as<ListObject>().setTopItem(3); }, "choices",
         "top", 3},
        {"a count", "choices", [](Object& o) { o.as<ListObject>().setListCount(2); }, "choices",
         "count", 2},
        {"an item's text", "choices",
         [](Object& o) {
             // setListValue takes no index, so an item is selected first for the new text to go
             // to.
             o.as<ListObject>().setSelection(1);
             o.as<ListObject>().setListValue("uno");
         },
         "choices", "items", json()},
        {"a box made a button", "panel", [](Object& o) { o.as<BoxObject>().setActsAsButton(true); },
         "panel", "button", true},
        {"a child added", "panel", [](Object& o) { o.add(makeObject(ObjectKind::Text, "added")); },
         "added", "kind", "text"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh sheet for each case keeps one setter from affecting the next. The first case
        // renames the label, for example, and later ones look it up by its old name.
        Sheet sheet;
        Object& object = sheet.object(c.object);
        const auto version = object.version();
        c.set(object);
        // The mark is checked on the object that was set, even when the entry expected belongs to
        // its child, as when the panel's new design id appears as the child's parent.
        EXPECT_GT(object.version(), version);
        sheet.t.desktop().publish();
        ASSERT_TRUE(sheet.change) << "nothing was published";
        if (std::string(c.key).empty()) {
            ASSERT_TRUE(sheet.change->contains("forms"));
            // The default of an empty array turns a missing "removed" into a count of 0, so the
            // case fails on the comparison below instead of throwing.
            const json removed = (*sheet.change)["forms"][0].value("removed", json::array());
            // Hiding the panel removes it and the text inside, which makes 2, while hiding the
            // label removes 1.
            EXPECT_EQ(removed.size(), std::string(c.object) == "panel" ? 2u : 1u) << *sheet.change;
            // A removed object has no entry among the changed ones, so the lookup below does not
            // apply.
            continue;
        }
        const json* shown = sheet.changed(c.shows);
        ASSERT_TRUE(shown) << *sheet.change;
        if (!c.now.is_null()) {
            EXPECT_EQ((*shown)[c.key], c.now) << *shown;
        }
    }
}

TEST(Publish, AWindowMovedOrRestackedSendsWhatMovedAndTheWholeStaysTrue) {
    Sheet sheet;
    // The text sits at 0, 0 in its page, so its x on the screen is the same as that of the window.
    sheet.t.writeDesign("Note", R"({"title": "Note", "window": {"x": 600, "y": 600},
        "page": {"w": 2000, "h": 1000, "children": [
          {"type": "text", "name": "memo", "x": 0, "y": 0, "w": 1000, "h": 300, "text": "m"}]}})");
    sheet.input({InputKind::Open, std::nullopt, "Note", 0});
    ASSERT_TRUE(sheet.change);
    EXPECT_TRUE(sheet.change->contains("formOrder")) << *sheet.change;

    // Opening the note described its objects too, and they must not count towards the move.
    sheet.described.clear();
    sheet.input({InputKind::Place, Point{900, 900}, "Note", 0});
    EXPECT_EQ(sheet.described.size(), 3u) << "the form, its page and its text";
    ASSERT_TRUE(sheet.changed("memo"));
    // The window goes from 600 to 900, and the text at offset 0 is sent with 900 although its own
    // rectangle did not change.
    EXPECT_EQ((*sheet.changed("memo"))["x"], 900);

    sheet.input({InputKind::Close, std::nullopt, "Note", 0});
    ASSERT_TRUE(sheet.change);
    // With the note closed, the order that is sent lists only the sheet.
    EXPECT_EQ((*sheet.change)["formOrder"].size(), 1u) << *sheet.change;
}

}  // namespace
}  // namespace quen
