// A form in design mode: no events reach it, the snapshot carries its design, its ids stay,
// the checker's findings follow each edit, Tab stops where the running form's Tab does, a
// second designer only looks, and a design lying
// outside its alias is not designed.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "app/check/Check.h"
#include "app/check/DesignSchema.h"
#include "app/designer/ClassPalette.h"
#include "app/designer/DesignEdits.h"
#include "app/designer/DesignKeyOrder.h"
#include "app/designer/FormDesigner.h"
#include "classform/InstanceName.h"
#include "host/core/Failure.h"
#include "host/desktop/Desktop.h"
#include "host/desktop/OpenForm.h"
#include "host/desktop/Snapshot.h"
#include "host/desktop/SnapshotChange.h"
#include "host/objects/Object.h"
#include "host/objects/TabStops.h"
#include "tests/support/DesignerData.h"
#include "tests/support/TestDesktop.h"

namespace quen {
namespace {

using nlohmann::json;

// The snapshot of the form of that title: its design entry and its objects by name.
struct Shown {
    json design;
    // Keyed by the name in the design, so an object without a name is missing here, and of two
    // with one name the later stays.
    std::map<std::string, json> objects;
};
// When no form has the title, or the form is not in design mode, design stays null and objects
// stays empty. A test reading a key then fails with an exception at that point.
Shown shown(Desktop& desktop, const std::string& title = "Example") {
    Shown out;
    // Kept in a named value because the loops below hold references into it.
    const json all = desktop.snapshot().json();
    for (const json& f : all.at("forms")) {
        if (f.at("title") != title) continue;
        if (f.contains("design")) out.design = f.at("design");
        for (const json& o : f.at("objects"))
            if (o.contains("design") && o.at("design").contains("name"))
                out.objects[o.at("design").at("name").get<std::string>()] = o;
    }
    return out;
}

class FormDesignerTest : public ::testing::Test {
  protected:
    testing::TestDesktop t{true};
    // Every setup of a test is given this one table of locks, so two designers in a test contend
    // for the same file.
    DesignLocks locks;
    DesignSetup setup(const std::string& who) {
        return {testing::publishedKeyOrder(), testing::shippedClassPalette(), locks, who};
    }
    // The form is looked up by title after the script has opened it. The pointer is followed
    // unchecked, so the script must have succeeded.
    OpenForm& example() {
        t.play("open Example");
        return *t.desktop().findForm("Example");
    }
};

// One designer goes through an accepted edit, a refused one and an undo, with a new snapshot read
// after each, since a Shown is a copy that does not follow the form.
TEST_F(FormDesignerTest, NoEventReachesTheFormAndTheSnapshotCarriesItsDesign) {
    OpenForm& form = example();
    FormDesigner designer(form, t.dir(), setup("ann"));
    // On the running form this press brings up a dialog, so its absence shows that the press did
    // not reach the methods.
    t.play("press Ask\nexpect nodialog");

    Shown s = shown(t.desktop());
    ASSERT_TRUE(s.objects.count("Ask"));
    const json& ask = s.objects.at("Ask");
    EXPECT_EQ(ask.at("design").at("x"), 150);
    // An object's design leaves out its children: they are snapshot objects of their own that name
    // their parent.
    EXPECT_EQ(ask.at("design").count("children"), 0u);
    EXPECT_EQ(ask.at("index"), 4);
    EXPECT_TRUE(ask.at("id").get<std::string>().starts_with("d"));
    EXPECT_EQ(s.design.at("readOnly"), false);
    EXPECT_EQ(s.design.at("holder"), "ann");
    EXPECT_EQ(s.design.at("grid"), 15);
    EXPECT_GE(designer.palette().at("classes").size(), 20u);

    // Copied out because ask refers into s, which is assigned anew below; ask must not be used
    // after that.
    const std::string id = ask.at("id");
    designer.handle(json::parse(R"({"op":"edit","edits":[{"do":"set","id":")" + id +
                                R"(","key":"x","value":300}]})"));
    s = shown(t.desktop());
    EXPECT_EQ(s.objects.at("Ask").at("id"), id) << "an edit keeps the ids";
    EXPECT_EQ(s.objects.at("Ask").at("design").at("x"), 300);
    EXPECT_EQ(s.design.at("dirty"), true);
    EXPECT_EQ(s.design.at("undo"), 1);

    // This rename is refused. handle does not throw for it: the refusal appears in the design
    // entry, with a serial and a message that quotes the name.
    designer.handle(json::parse(R"({"op":"edit","edits":[{"do":"set","id":")" + id +
                                R"(","key":"name","value":"Show"}]})"));
    s = shown(t.desktop());
    EXPECT_EQ(s.design.at("refused").at("serial"), 1);
    EXPECT_NE(s.design.at("refused").at("message").get<std::string>().find("\"Show\""),
              std::string::npos);
    // One undo returns x from 300 to 150 and clears dirty, so the refused rename left no undo step
    // behind.
    designer.handle(json::parse(R"({"op":"undo"})"));
    EXPECT_EQ(shown(t.desktop()).objects.at("Ask").at("design").at("x"), 150);
    EXPECT_EQ(shown(t.desktop()).design.at("dirty"), false);
}

// Every object of the designed form's snapshot by id, the form object among them; fails the
// test when two share an id.
std::map<std::string, json> objectsById(Desktop& desktop, const std::string& title) {
    // emplace keeps the first object under an id and reports the second, so a duplicate fails the
    // test without hiding the object already there.
    std::map<std::string, json> out;
    const json all = desktop.snapshot().json();
    for (const json& f : all.at("forms")) {
        if (f.at("title") != title) continue;
        for (const json& o : f.at("objects"))
            EXPECT_TRUE(out.emplace(o.at("id").get<std::string>(), o).second)
                << "two objects have the id " << o.at("id");
    }
    return out;
}

// As sets, the ids of two snapshots compare equal whatever order the objects come in.
std::set<std::string> keysOf(const std::map<std::string, json>& objects) {
    std::set<std::string> out;
    for (const auto& [id, o] : objects) out.insert(id);
    return out;
}

// Ids are compared as sets after a move, an add, two undos and two redos. The page relies on them
// to match an object with the one it already shows, so none may change on the way.
TEST_F(FormDesignerTest, EachDesignObjectIsOneSnapshotObjectWhoseIdOutlivesEditsUndoAndRedo) {
    // The demonstration: two table frames, each with a header and a record of fields.
    t.play("open Pravel");
    OpenForm& form = *t.desktop().findForm("quenexample");
    // Read before the designer exists, to be compared with the snapshot taken once design mode has
    // begun.
    const std::string formId = form.root().snapshotId();
    FormDesigner designer(form, t.dir(), setup("ann"));
    const auto nodes = designer.editor().document().nodes();

    auto before = objectsById(t.desktop(), "quenexample");
    EXPECT_TRUE(before.count(formId)) << "the form object keeps the id it had before";
    std::set<std::string> designIds;
    for (const DesignNode* n : nodes) designIds.insert(nodeId(n->id));
    std::set<std::string> shownIds = keysOf(before);
    // The form object is in the snapshot but is no node of the design, so it is taken out before
    // the two sets are compared.
    shownIds.erase(formId);
    EXPECT_EQ(shownIds, designIds) << "one snapshot object for each design object, no more";
    std::string recordId, fieldId;
    for (const DesignNode* n : nodes)
        if (n->text("type") == "record") {
            recordId = nodeId(n->id);
            // The first record found must have a child, since front() of an empty list is
            // undefined.
            fieldId = nodeId(n->children.front()->id);
            break;
        }
    ASSERT_FALSE(fieldId.empty());
    EXPECT_EQ(before.at(fieldId).at("parent"), recordId);

    // The snapshots on either side of the edit are what the change is worked out from, so nothing
    // else may happen to the desktop between them.
    const Snapshot quiet = t.desktop().snapshot();
    designer.handle(json::parse(R"({"op":"edit","edits":[{"do":"set","id":")" + fieldId +
                                R"(","key":"x","value":75}]})"));
    const Snapshot moved = t.desktop().snapshot();
    EXPECT_EQ(keysOf(objectsById(t.desktop(), "quenexample")), keysOf(before));

    // What the page is sent for the move: the moved object and the design entry, nothing more.
    const json diff = json::parse(snapshotChange(quiet, moved)->text());
    ASSERT_EQ(diff.at("forms").size(), 1u) << diff.dump();
    const json& change = diff.at("forms").at(0);
    // Asserted, not expected, because the lines below index into these entries.
    ASSERT_TRUE(change.contains("objects")) << change.dump();
    ASSERT_EQ(change.at("objects").size(), 1u) << change.dump();
    EXPECT_EQ(change.at("objects").at(0).at("id"), fieldId);
    EXPECT_FALSE(change.contains("removed"));
    EXPECT_FALSE(change.contains("order"));
    // Of the form's own entries only the design may be set again: it carries the undo count and
    // the dirty flag, which the move changed.
    std::set<std::string> changedEntries;
    for (const auto& [key, value] : change.at("set").items()) changedEntries.insert(key);
    EXPECT_EQ(changedEntries, std::set<std::string>{"design"});
    const std::size_t oneObject = change.at("objects").at(0).dump().size();
    const std::size_t entry = change.at("set").at("design").dump().size();
    // The 200 characters leave room for the wrapping around the two parts. Sending a further
    // object of any size would break the bound.
    EXPECT_LT(diff.dump().size(), oneObject + entry + 200) << diff.dump();
    EXPECT_LT(entry, 400u) << "the design entry stays small: " << change.at("set").dump();

    // The new object is given no id, so the designer has to make one, and that is the id the redo
    // below must bring back.
    designer.handle(json::parse(R"({"op":"edit","edits":[{"do":"add","parent":")" + recordId +
                                R"(","object":{"type":"button","x":0,"y":0,"w":300,"h":255}}]})"));
    const auto added = keysOf(objectsById(t.desktop(), "quenexample"));
    const auto kept = keysOf(before);
    std::set<std::string> fresh;
    // set_difference needs both ranges sorted, which std::set provides.
    std::set_difference(added.begin(), added.end(), kept.begin(), kept.end(),
                        std::inserter(fresh, fresh.end()));
    ASSERT_EQ(fresh.size(), 1u) << "only the new object has a new id";
    // One fresh id and a total that is one larger together mean that no earlier id was lost.
    EXPECT_EQ(added.size(), before.size() + 1);

    // The first undo takes the button away and the second moves the field back, so the ids are the
    // same after both and only the field's design tells them apart.
    designer.handle(json::parse(R"({"op":"undo"})"));
    EXPECT_EQ(keysOf(objectsById(t.desktop(), "quenexample")), keysOf(before));
    designer.handle(json::parse(R"({"op":"undo"})"));
    auto undone = objectsById(t.desktop(), "quenexample");
    EXPECT_EQ(keysOf(undone), keysOf(before));
    EXPECT_EQ(undone.at(fieldId).at("design"), before.at(fieldId).at("design"));
    // The redos run in the order of the edits, the move and then the add. The set must equal added
    // exactly, so a redo that made up a new id for the button would fail.
    designer.handle(json::parse(R"({"op":"redo"})"));
    designer.handle(json::parse(R"({"op":"redo"})"));
    EXPECT_EQ(keysOf(objectsById(t.desktop(), "quenexample")), added)
        << "a redone add brings back the id it had";
}

// The objects pile up at one point of the page, since nothing is undone between the kinds. A kind
// must therefore be accepted with those before it still in place.
TEST_F(FormDesignerTest, EveryKindOfThePalettePlacesAnObjectThatIsSeenAndSaysWhatItIs) {
    OpenForm& form = example();
    FormDesigner designer(form, t.dir(), setup("ann"));
    std::string pageId;
    // An add names its parent by id, and the page is recognised here by its kind.
    for (const auto& [id, o] : objectsById(t.desktop(), "Example"))
        if (o.at("kind") == "page") pageId = id;
    ASSERT_FALSE(pageId.empty());

    const json palette = designer.palette();
    // An exact count, so a kind added to the palette has to be considered here too, including
    // whether it belongs among the framed ones.
    ASSERT_EQ(palette.at("kinds").size(), 11u);
    for (const json& item : palette.at("kinds")) {
        const std::string kind = item.at("kind");
        const json& object = item.at("object");
        SCOPED_TRACE(kind);
        // Placed as the page places it: the record at a point of the page.
        json record = object;
        // The position goes into the copy, so object still holds what the palette offers when the
        // checks below read it.
        record["x"] = 150;
        record["y"] = 150;
        // A brace list of pairs led by strings turns into a JSON object, so the list of edits is
        // made an array by name.
        const json edit = {
            {"op", "edit"},
            {"edits", json::array({{{"do", "add"}, {"parent", pageId}, {"object", record}}})}};
        designer.handle(edit);
        const json design = shown(t.desktop()).design;
        // Read after each add, so a refusal is reported under the kind that caused it.
        EXPECT_TRUE(design.at("refused").is_null()) << design.at("refused").dump();

        // What has a face of its own keeps it apart from the page under it.
        static const std::set<std::string> framed = {"box",     "field",      "dropDown",
                                                     "listBox", "tableFrame", "bitmap"};
        // A kind outside the set is not checked for a frame, so having none is no failure for it.
        if (framed.count(kind)) {
            EXPECT_TRUE(object.contains("frame") && object.at("frame") != "none") << object.dump();
        }
        if (kind == "checkBox") {
            // The default turns missing children into an empty list, which fails the check below
            // with its message and not with an exception.
            const json kids = object.value("children", json::array());
            EXPECT_TRUE(std::any_of(kids.begin(), kids.end(),
                                    [](const json& k) {
                                        return k.at("type") == "text" &&
                                               !k.value("text", "").empty();
                                    }))
                << "a check box comes with its caption: " << object.dump();
        }
    }
}

// The findings of the design entry that concern the object of that id.
std::vector<std::string> findingsOn(const json& design, const std::string& id) {
    // The messages keep the order of the entry. The list is empty when nothing concerns the
    // object.
    std::vector<std::string> out;
    for (const json& f : design.at("findings"))
        if (f.at("id") == id) out.push_back(f.at("message").get<std::string>());
    return out;
}

// Two faults are put in by separate edits, saved, and undone again. Errors do not block a save:
// they are counted in what the save reports.
TEST_F(FormDesignerTest, TheCheckersFindingsFollowEachEditAndASaveWithErrorsSaysSo) {
    const DesignSchema schema(QUEN_SOURCE_DIR "/docs/design.schema.json");
    const DesignChecker checker(t.desktop(), schema);
    OpenForm& form = example();
    DesignSetup withChecks = setup("ann");
    // The setup takes a function that returns the checker. It returns the address of the local
    // above, which is declared before the designer and so outlives it.
    withChecks.checker = [&checker] { return &checker; };
    FormDesigner designer(form, t.dir(), withChecks);
    Shown s = shown(t.desktop());
    ASSERT_TRUE(s.design.at("findings").is_array());
    // The design as shipped may have findings of its own, so the end of the test compares with
    // this count and not with zero.
    const std::size_t clean = s.design.at("findings").size();
    EXPECT_TRUE(s.design.at("saved").is_null());
    const std::string page = s.objects.at("heading").at("parent");
    const std::string field = s.objects.at("name").at("id");

    // The name between the two underscores is read as a class: "_Nope_Go" asks for a class "Nope",
    // which the class form does not have.
    designer.handle(json::parse(R"({"op":"edit","edits":[{"do":"add","parent":")" + page +
                                R"(","object":{"type":"button","name":"_Nope_Go","x":0,"y":0,)"
                                R"("w":900,"h":300}}]})"));
    // Both keys go in one edit, so they are one undo step and the checker sees the table and the
    // field together.
    designer.handle(json::parse(R"({"op":"edit","edits":[{"do":"set","id":")" + field +
                                R"(","key":"table","value":":Quen:TABTEXT"},{"do":"set","id":")" +
                                field + R"(","key":"field","value":"Nothing"}]})"));
    s = shown(t.desktop());
    ASSERT_TRUE(s.objects.count("_Nope_Go"));
    const auto onButton = findingsOn(s.design, s.objects.at("_Nope_Go").at("id"));
    EXPECT_THAT(onButton, ::testing::Contains(::testing::HasSubstr(
                              "the class \"Nope\" is not a class object of the class form")));
    EXPECT_THAT(findingsOn(s.design, field),
                ::testing::ElementsAre(::testing::HasSubstr("is bound to \"Nothing\"")));
    // The comparison adds 1 for each error and 0 for any other severity, and the same number must
    // come back in the report of the save.
    int errors = 0;
    for (const json& f : s.design.at("findings")) errors += f.at("severity") == "error";
    EXPECT_GE(errors, 2);

    // Saved all the same, and said so.
    designer.handle(json::parse(R"({"op":"save"})"));
    s = shown(t.desktop());
    EXPECT_TRUE(s.design.at("saveError").is_null());
    // The whole value is compared, so the first save must report serial 1 and this count and
    // nothing else.
    EXPECT_EQ(s.design.at("saved"), json({{"serial", 1}, {"errors", errors}}));
    EXPECT_NE(designer.editor().text().find("_Nope_Go"), std::string::npos);

    // Undo reaches back past the save: two steps for the two edits, after which the findings are
    // those of the start.
    designer.handle(json::parse(R"({"op":"undo"})"));
    designer.handle(json::parse(R"({"op":"undo"})"));
    EXPECT_EQ(shown(t.desktop()).design.at("findings").size(), clean);
    designer.handle(json::parse(R"({"op":"save"})"));
    // The serial goes on to 2, which tells this save from the first even where the error counts
    // are equal.
    EXPECT_EQ(shown(t.desktop()).design.at("saved"), json({{"serial", 2}, {"errors", 0}}));
}

// The Tab numbers of design mode are the running form's Tab order, across its boxes: the
// picture buttons that their class's open handler makes buttons among them.
TEST_F(FormDesignerTest, TheTabStopsAreThoseTheRunningFormStopsAtInItsOrder) {
    t.play("open Classes");
    OpenForm& form = *t.desktop().findForm("Classes");
    // Filled before the designer takes the form, and with names copied as strings, so no pointer
    // to a running object is kept.
    std::vector<std::string> running;
    // The running form tags its instances' names.
    for (const Object* o : tabStops(*form.root().children().front()))
        running.push_back(corvane::untagged(o->name()));
    // Makes sure the form really has such a picture button among its stops, since otherwise the
    // comparison would pass without covering that case.
    ASSERT_THAT(running, ::testing::Contains("_BLatch_Latch"));

    FormDesigner designer(form, t.dir(), setup("ann"));
    // The entry lists its Tab stops by id, while the running form gives names, so the ids are
    // turned into design names first.
    std::map<std::string, std::string> nameOf;
    const json all = t.desktop().snapshot().json();
    for (const json& f : all.at("forms"))
        for (const json& o : f.at("objects"))
            if (o.contains("design") && o.at("design").contains("name"))
                nameOf[o.at("id").get<std::string>()] = o.at("design").at("name");
    std::vector<std::string> designed;
    const json entry = designer.entry();
    // A stop whose object has no name in the design becomes an empty string here and shows up in
    // the comparison.
    for (const json& id : entry.at("tabStops")) designed.push_back(nameOf[id]);
    EXPECT_EQ(designed, running);
}

// The lock is held directly, without a first designer, so the test can let it go at a chosen
// moment.
TEST_F(FormDesignerTest, ASecondDesignerOnlyLooks) {
    OpenForm& form = example();
    // The canonical path is the one the designer's lock goes by. The returned handle holds the
    // lock until it is reset.
    auto first = locks.take(std::filesystem::canonical(t.dir() / "Example.json"), "ann");
    ASSERT_TRUE(first);
    {
        // The block ends this designer before the lock is let go and before the next designer
        // takes the same form.
        FormDesigner second(form, t.dir(), setup("bob"));
        EXPECT_TRUE(second.readOnly());
        Shown s = shown(t.desktop());
        EXPECT_EQ(s.design.at("holder"), "ann");
        EXPECT_EQ(s.design.at("readOnly"), true);
        const std::string text = second.editor().text();
        // A change of grid needs no object id, so being read-only is what is left to refuse it.
        second.handle(json::parse(R"({"op":"edit","edits":[{"do":"grid","step":30}]})"));
        EXPECT_EQ(second.editor().text(), text);
        EXPECT_NE(shown(t.desktop())
                      .design.at("refused")
                      .at("message")
                      .get<std::string>()
                      .find("ann designs this form; you can only look"),
                  std::string::npos);
        // An edit is refused quietly in the entry, but a save that was asked for throws, so the
        // caller cannot take it as done.
        EXPECT_THROW(second.saveIfAsked(true), Failure);
    }
    first.reset();
    // An empty string is the answer for a file that no one holds.
    EXPECT_EQ(locks.holder(std::filesystem::canonical(t.dir() / "Example.json")), "");
    FormDesigner now(form, t.dir(), setup("bob"));
    EXPECT_FALSE(now.readOnly()) << "the lock came back when its holder let go";
}

// The alias holds only a symbolic link whose target is elsewhere. The form still opens and runs
// through the link; it is design mode that is refused.
TEST_F(FormDesignerTest, ADesignOutsideItsAliasIsNotDesigned) {
    // mkdtemp writes the name it chose over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char name[] = "/tmp/quen-outside-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    const std::filesystem::path outside = name;
    // The order matters: the copy needs the original, and the link can only be made once the
    // original has left its name free.
    std::filesystem::copy_file(t.dir() / "Example.json", outside / "Example.json");
    std::filesystem::remove(t.dir() / "Example.json");
    std::filesystem::create_symlink(outside / "Example.json", t.dir() / "Example.json");
    OpenForm& form = example();
    try {
        // The constructor itself must throw. No destructor of the designer runs then, so the
        // checks below show that the failed attempt left neither design mode nor a lock behind.
        FormDesigner designer(form, t.dir(), setup("ann"));
        ADD_FAILURE() << "designed";
    } catch (const Failure& f) {
        EXPECT_NE(std::string(f.what()).find("outside the folder of its alias"), std::string::npos)
            << f.what();
    }
    EXPECT_FALSE(form.designing());
    // Asked under the link's target, the path that a lock on this file would go by.
    EXPECT_EQ(locks.holder(outside / "Example.json"), "");
    std::filesystem::remove_all(outside);
}

}  // namespace
}  // namespace quen
