/*
 * Checks what snapshotChange yields for two snapshots of a desktop. The first test edits a fresh
 * JSON desktop per table row, turns both states into snapshots with snapshotOf and compares the
 * parsed text of the change with the row's expected JSON. The second covers form ids that clash,
 * where the result must be empty. The last takes its snapshots from a live TestDesktop before and
 * after a scroll, so the list's own output is covered too.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/desktop/Desktop.h"
#include "host/desktop/OpenForm.h"
#include "host/desktop/Snapshot.h"
#include "host/desktop/SnapshotChange.h"
#include "host/objects/ListObject.h"
#include "host/objects/Object.h"
#include "tests/support/SnapshotOf.h"
#include "tests/support/TestDesktop.h"

namespace quen {
namespace {

using nlohmann::json;

// A desktop of two forms: f1 holds a button and a field, f2 a text.
json desktop() {
    // Parsed anew on each call, so an edit made for one case can't leak into the next. Version 7
    // is what the expected "base" refers to.
    return json::parse(R"({
        "app": {"x": 0, "y": 0, "w": 9000, "h": 6000}, "status": "", "focus": "f1/b",
        "dialog": null, "menu": null, "version": 7,
        "forms": [
            {"id": "f1", "title": "One", "x": 0, "y": 0, "objects": [
                {"id": "f1/b", "kind": "button", "text": "OK"},
                {"id": "f1/t", "kind": "field", "text": "abc"}]},
            {"id": "f2", "title": "Two", "x": 90, "y": 90, "objects": [
                {"id": "f2/x", "kind": "text", "text": "hello"}]}]})");
}

// Returns a reference into s, so callers edit the desktop in place. Adding or erasing forms can
// invalidate it.
json& form(json& s, int i) {
    return s["forms"][i];
}
json& object(json& s, int f, int o) {
    return s["forms"][f]["objects"][o];
}

// A changed object travels whole, as with f1/t, whose unchanged kind is sent beside its new text.
// A form's own entries travel singly under "set", and entries that vanished are named under
// "gone".
TEST(SnapshotChange, SendsWhatChangedAndNothingElse) {
    struct Case {
        const char* name;
        // A plain function pointer, so the lambdas in the table can't capture anything.
        void (*change)(json&);
        // Leaves out "version" and "base", which the loop adds to every case.
        const char* expected;
    };
    const std::vector<Case> cases = {
        {"nothing", [](json&) {}, "{}"},
        {"only the version", [](json& s) { s["version"] = 8; }, "{}"},
        {"one object's text", [](json& s) { object(s, 0, 1)["text"] = "abcd"; },
         R"({"forms":[{"id":"f1","objects":[{"id":"f1/t","kind":"field","text":"abcd"}]}]})"},
        {"an object drawn pressed", [](json& s) { object(s, 0, 0)["pressed"] = true; },
         R"({"forms":[{"id":"f1","objects":[{"id":"f1/b","kind":"button","pressed":true,"text":"OK"}]}]})"},
        {"an object removed", [](json& s) { form(s, 0)["objects"].erase(0); },
         R"({"forms":[{"id":"f1","order":["f1/t"],"removed":["f1/b"]}]})"},
        {"an object added",
         [](json& s) {
             // The new object changes the sequence of ids, so the full "order" goes along with the
             // object itself.
             form(s, 1)["objects"].push_back({{"id", "f2/y"}, {"kind", "box"}});
         },
         R"({"forms":[{"id":"f2","objects":[{"id":"f2/y","kind":"box"}],"order":["f2/x","f2/y"]}]})"},
        {"objects restacked", [](json& s) { std::swap(object(s, 0, 0), object(s, 0, 1)); },
         R"({"forms":[{"id":"f1","order":["f1/t","f1/b"]}]})"},
        {"the focus and the status",
         [](json& s) {
             s["focus"] = "f1/t";
             s["status"] = "Ready";
         },
         R"({"focus":"f1/t","status":"Ready"})"},
        {"a dialog opened",
         [](json& s) {
             s["dialog"] = {{"kind", "stop"}, {"text", "No"}};
         },
         R"({"dialog":{"kind":"stop","text":"No"}})"},
        {"a top-level entry that is no more", [](json& s) { s.erase("menu"); },
         R"({"gone":["menu"]})"},
        {"a form's own entries",
         [](json& s) {
             // "x" goes from 90 to 120, while "designChanged" had no earlier value; both count as
             // set.
             form(s, 1)["x"] = 120;
             form(s, 1)["designChanged"] = true;
         },
         R"({"forms":[{"id":"f2","set":{"designChanged":true,"x":120}}]})"},
        {"a form's entry that is no more", [](json& s) { form(s, 0).erase("title"); },
         R"({"forms":[{"id":"f1","gone":["title"]}]})"},
        {"forms restacked", [](json& s) { std::swap(form(s, 0), form(s, 1)); },
         R"({"formOrder":["f2","f1"]})"},
        {"a form closed", [](json& s) { s["forms"].erase(0); }, R"({"formOrder":["f2"]})"},
        {"a form opened, whole",
         [](json& s) {
             // An unknown form has no base to differ from, so it goes whole under "form", and
             // "formOrder" lists all three ids.
             s["forms"].push_back({{"id", "f3"}, {"objects", json::array()}});
         },
         R"({"formOrder":["f1","f2","f3"],"forms":[{"form":{"id":"f3","objects":[]},"id":"f3"}]})"},
        {"objects that share an id send their form whole",
         [](json& s) { form(s, 1)["objects"].push_back(object(s, 1, 0)); },
         R"({"forms":[{"form":{"id":"f2","objects":[{"id":"f2/x","kind":"text","text":"hello"},)"
         R"({"id":"f2/x","kind":"text","text":"hello"}],"title":"Two","x":90,"y":90},"id":"f2"}]})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        json after = desktop();
        c.change(after);
        // Set after the edit, so the new snapshot has version 8 in every case, including the one
        // that changes nothing.
        after["version"] = 8;
        auto diff = snapshotChange(snapshotOf(desktop()), snapshotOf(after));
        // A missing change ends the whole test here, since diff is dereferenced below; a mere
        // mismatch lets the remaining cases run.
        ASSERT_TRUE(diff);
        json expected = json::parse(c.expected);
        expected["version"] = 8;
        expected["base"] = 7;
        // Comparing parsed values ignores the order of keys but still checks the order of arrays,
        // which "order" and "formOrder" depend on.
        EXPECT_EQ(json::parse(diff->text()), expected);
    }
}

// The clash is tried once in the newer snapshot and once in the older, as either side alone must
// prevent a change. Duplicate object ids, by contrast, only make their form go whole.
TEST(SnapshotChange, FormsThatShareAnIdGiveNoChange) {
    json sharedId = desktop();
    form(sharedId, 1)["id"] = "f1";
    EXPECT_FALSE(snapshotChange(snapshotOf(desktop()), snapshotOf(sharedId)));
    EXPECT_FALSE(snapshotChange(snapshotOf(sharedId), snapshotOf(desktop())));
}

// A list sends only its shown items, so scrolling it must change its object and nothing else.
TEST(SnapshotChange, AScrolledListSendsItsNewWindowAsItsObject) {
    testing::TestDesktop t;
    t.writeDesign("Long", R"({"title": "Long", "page": {"w": 4000, "h": 3000, "children": [
        {"type": "list", "name": "l", "x": 0, "y": 0, "w": 2000, "h": 675},
        {"type": "text", "name": "note", "x": 2500, "y": 0, "w": 1000, "h": 300, "text": "a"}]}})");
    t.play("open Long");
    std::vector<std::string> items;
    for (int i = 1; i <= 1000; ++i) items.push_back(std::to_string(i));
    ListObject& list = t.desktop().findForm("Long")->root().find("l")->as<ListObject>();
    list.setItems(items);
    // Taken after the items are set, so that the scroll is the only difference between the two
    // snapshots.
    const Snapshot before = t.desktop().snapshot();
    t.play("scroll l 500");
    auto change = snapshotChange(before, t.desktop().snapshot());
    ASSERT_TRUE(change);
    const json diff = json::parse(change->text());
    ASSERT_EQ(diff["forms"].size(), 1u);
    const json& changed = diff["forms"][0]["objects"];
    // The text "note" on the same form must not be sent.
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(changed[0]["name"], "l");
    // Scrolling by 500 moves the first shown item from 1 to 501, and three items show at this
    // height. "top" counts from 1, and "count" stays at the full 1000.
    EXPECT_EQ(changed[0]["items"], json({"501", "502", "503"}));
    EXPECT_EQ(changed[0]["top"], 501);
    EXPECT_EQ(changed[0]["count"], 1000);
}

}  // namespace
}  // namespace quen
