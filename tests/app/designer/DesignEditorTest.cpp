// Editing a design: each edit and its undo, the refusals, the history's saved point, class
// instances the checker finds complete, and saving over a file changed meanwhile.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "app/check/Check.h"
#include "app/check/DesignSchema.h"
#include "app/designer/AtomicFile.h"
#include "app/designer/ClassPalette.h"
#include "app/designer/DesignEditor.h"
#include "app/designer/DesignEdits.h"
#include "app/designer/DesignKeyOrder.h"
#include "host/core/Failure.h"
#include "host/objects/Object.h"
#include "host/objects/TabStops.h"
#include "tests/support/DesignerData.h"
#include "tests/support/TestDesktop.h"

namespace quen {
namespace {

using nlohmann::json;

// A form of a page holding a box (with a field in it at 50, 50) and a button.
const char* kForm = R"({
  "title": "T",
  "page": {"w": 6000, "h": 4000, "children": [
    {"type": "box", "name": "Box", "x": 100, "y": 200, "w": 3000, "h": 2000, "children": [
      {"type": "field", "name": "Name", "x": 50, "y": 50, "w": 900, "h": 255}
    ]},
    {"type": "button", "name": "Ok", "x": 3500, "y": 200, "w": 900, "h": 420, "text": "OK"}
  ]}
}
)";

// Gives each test its own temporary folder with kForm in T.json and an editor opened on it. Tests
// address objects by name path through id(), because edits take node ids, which the tests do not
// fix in advance.
class DesignEditorTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp replaces the X's in place, so this must be a writable array and not a pointer to
        // a literal. Afterwards it holds the path of the folder made.
        char name[] = "/tmp/quen-designer-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        dir_ = name;
        file_ = dir_ / "T.json";
        // The unnamed stream is closed at the end of the statement, so the text is on disk before
        // the editor below reads it.
        std::ofstream(file_) << kForm;
        editor_ = std::make_unique<DesignEditor>(file_, testing::publishedKeyOrder(),
                                                 testing::shippedClassPalette());
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    // The id of the node at a path of names from the page ("Box.Name").
    std::string id(const std::string& path) const {
        // Walks down one name at a time. For "Box.Name" the first round cuts out "Box" and sets
        // from to 4, the second finds no further dot, takes "Name" and stops. An empty path skips
        // the loop and gives the page's own id.
        const DesignNode* at = &editor_->document().page();
        std::size_t from = 0;
        while (!path.empty() && from <= path.size()) {
            std::size_t dot = path.find('.', from);
            // Without a further dot the count is npos minus from, a huge number that substr cuts
            // to the end of the path.
            std::string name = path.substr(from, dot - from);
            const DesignNode* next = nullptr;
            for (const auto& kid : at->children)
                if (kid->text("name") == name) next = kid.get();
            // ADD_FAILURE records the failure but does not leave the function, and ASSERT cannot
            // be used where a string is returned. Hence the second check, which keeps a null from
            // being followed.
            if (!next) ADD_FAILURE() << "no " << name;
            if (!next) return "";
            at = next;
            if (dot == std::string::npos) break;
            from = dot + 1;
        }
        return nodeId(at->id);
    }
    // A refused edit leaves here as a thrown Failure; the refusal test relies on catching it.
    void edit(const std::string& edits) { editor_->edit(json::parse(edits)); }

    std::filesystem::path dir_, file_;
    std::unique_ptr<DesignEditor> editor_;
};

// The ids are looked up once, while the table is built, and used by later cases. This works
// because each case ends undone and an undo brings a node back under its old id: the reparent case
// still finds Box.Name after the delete case has removed it.
TEST_F(DesignEditorTest, EachEditIsOneStepThatUndoesToTheSameText) {
    const std::string before = editor_->text();
    // Positions are relative to the container. The reparented field goes from 50, 50 in a box at
    // 100, 200 to 150, 250 on the page. The group spans x from 100 to 3500 + 900 = 4400 and y from
    // 200 to 2200, hence w 4300 and h 2000, and its button moves to 3500 - 100 = 3400, 200 - 200 =
    // 0. The group's children keep their stacking order, Box before Ok, though the ids came the
    // other way round.
    struct Case {
        const char* name;
        // Names are compared without regard to case: "ok" beside "Ok" becomes "ok1", and
        // "bconfirm" finds BConfirm. Numbers for unnamed instances run on across containers, so
        // the one in the box gets 2 after the one on the page got 1.
        std::string edits;
        // A trailing comma is part of the line and tells that a sibling follows. The restack case
        // depends on it: the button's line ends in a comma only when it is no longer last.
        std::vector<std::string> lines;  // lines the text then holds
    } cases[] = {
        {"set keys of several objects",
         R"([{"do":"set","id":")" + id("Box.Name") + R"(","key":"x","value":65},
             {"do":"set","id":")" +
             id("Ok") + R"(","key":"color","value":[255,0,0]}])",
         {R"(      {"type": "field", "name": "Name", "x": 65, "y": 50, "w": 900, "h": 255})",
          R"(    {"type": "button", "name": "Ok", "x": 3500, "y": 200, "w": 900, "h": 420, "color": [255, 0, 0], "text": "OK"})"}},
        {"a null value removes the key",
         R"([{"do":"set","id":")" + id("Ok") + R"(","key":"text","value":null}])",
         {R"(    {"type": "button", "name": "Ok", "x": 3500, "y": 200, "w": 900, "h": 420})"}},
        {"an add takes a name no sibling has",
         R"([{"do":"add","parent":")" + id("") +
             R"(","object":{"type":"button","name":"ok","x":15}}])",
         {R"(    {"type": "button", "name": "ok1", "x": 15})"}},
        {"an add at an index",
         R"([{"do":"add","parent":")" + id("Box") +
             R"(","index":0,"object":{"type":"text","text":"a"}}])",
         {R"(    {"type": "box", "name": "Box", "x": 100, "y": 200, "w": 3000, "h": 2000, "children": [)",
          R"(      {"type": "text", "text": "a"},)"}},
        {"a delete",
         R"([{"do":"delete","id":")" + id("Box.Name") + R"("}])",
         {R"(    {"type": "box", "name": "Box", "x": 100, "y": 200, "w": 3000, "h": 2000, "children": []},)"}},
        {"a reparent keeps the place on the page",
         R"([{"do":"reparent","id":")" + id("Box.Name") + R"(","parent":")" + id("") + R"("}])",
         {R"(    {"type": "field", "name": "Name", "x": 150, "y": 250, "w": 900, "h": 255})"}},
        {"a restack",
         R"([{"do":"restack","id":")" + id("Ok") + R"(","index":0}])",
         {R"(    {"type": "button", "name": "Ok", "x": 3500, "y": 200, "w": 900, "h": 420, "text": "OK"},)"}},
        {"the Tab order, by name",
         R"([{"do":"tabOrder","parent":")" + id("") + R"(","ids":[")" + id("Ok") + R"(",")" +
             id("Box") + R"("]}])",
         {R"(  "page": {"w": 6000, "h": 4000, "tabOrder": ["Ok", "Box"], "children": [)"}},
        {"a group around two objects",
         R"([{"do":"group","ids":[")" + id("Ok") + R"(",")" + id("Box") + R"("]}])",
         {R"(    {"type": "box", "name": "Group", "x": 100, "y": 200, "w": 4300, "h": 2000, "color": "transparent", "children": [)",
          R"(      {"type": "box", "name": "Box", "x": 0, "y": 0, "w": 3000, "h": 2000, "children": [)",
          R"(      {"type": "button", "name": "Ok", "x": 3400, "y": 0, "w": 900, "h": 420, "text": "OK"})"}},
        {"the grid step", R"([{"do":"grid","step":30}])", {R"(  "gridStep": 30,)"}},
        {"class instances placed without names are named after their class, numbered",
         R"([{"do":"add","parent":")" + id("") + R"(","class":"BConfirm","x":15,"y":30},
             {"do":"add","parent":")" +
             id("Box") + R"(","class":"bconfirm","x":15,"y":30},
             {"do":"add","parent":")" +
             id("") + R"(","class":"TH","x":15,"y":30}])",
         {R"(      {"type": "field", "name": "_BConfirm_Confirm2", "x": 15, "y": 30, "w": 1720, "h": 315, "value": "N", "display": "checkbox", "checked": "Y", "unchecked": "N"})",
          R"(    {"type": "field", "name": "_BConfirm_Confirm1", "x": 15, "y": 30, "w": 1720, "h": 315, "value": "N", "display": "checkbox", "checked": "Y", "unchecked": "N"},)",
          R"(    {"type": "box", "name": "_TH_TH1", "x": 15, "y": 30, "w": 1500, "h": 900, "children": [)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        edit(c.edits);
        const std::string after = editor_->text();
        // The newlines on both sides make each expected line match as a whole, with its
        // indentation, and not as a piece of a longer one.
        for (const std::string& line : c.lines)
            EXPECT_NE(after.find("\n" + line + "\n"), std::string::npos) << line << "\nin\n"
                                                                         << after;
        // One step even where the case sends several edits. The count starts from zero each time
        // because the case before ended with an undo.
        EXPECT_EQ(editor_->undoCount(), 1u);
        EXPECT_TRUE(editor_->dirty());
        ASSERT_TRUE(editor_->undo());
        EXPECT_EQ(editor_->text(), before);
        EXPECT_FALSE(editor_->dirty()) << "back at the state read";
        ASSERT_TRUE(editor_->redo());
        EXPECT_EQ(editor_->text(), after);
        // Leaves the design as it was read for the next case, whose edit then replaces the step
        // still waiting for redo.
        ASSERT_TRUE(editor_->undo());
    }
}

// A list of edits is taken whole or not at all. In the colour case the first edit, x to 1, is
// valid by itself, yet it must not show in the text once the second is refused.
TEST_F(DesignEditorTest, ARefusedEditSaysWhyAndChangesNothing) {
    const std::string before = editor_->text();
    struct Case {
        const char* name;
        std::string edits;
        // A part of the failure's text. Where it begins with "edit 2 (reparent)", it also fixes
        // that edits are counted from 1 and that the one at fault is named.
        const char* message;
    } cases[] = {
        {"a name a sibling has",
         R"([{"do":"set","id":")" + id("Ok") + R"(","key":"name","value":"BOX"}])",
         "edit 1 (set): the container already holds an object named \"Box\""},
        {"a name the loader keeps for unnamed objects",
         R"([{"do":"set","id":")" + id("Ok") + R"(","key":"name","value":"#text1"}])",
         "cannot begin with \"#\""},
        {"a name a path would split",
         R"([{"do":"set","id":")" + id("Ok") + R"(","key":"name","value":"a.b"}])", "\".\""},
        {"a value the loader refuses, after edits that were fine",
         R"([{"do":"set","id":")" + id("Ok") + R"(","key":"x","value":1},
             {"do":"set","id":")" +
             id("Ok") + R"(","key":"color","value":"purple"}])",
         "unknown colour \"purple\""},
        {"a key no kind has", R"([{"do":"set","id":")" + id("Ok") + R"(","key":"size","value":1}])",
         "unknown key \"size\""},
        {"children by set",
         R"([{"do":"set","id":")" + id("Ok") + R"(","key":"children","value":[]}])",
         "children change by add"},
        {"an id no object has", R"([{"do":"delete","id":"d999"}])", "no object of the design"},
        {"an id of another shape", R"([{"do":"delete","id":"o12"}])", "\"d\" and a number"},
        {"the page deleted", R"([{"do":"delete","id":")" + id("") + R"("}])", "the page cannot"},
        {"a box into itself",
         R"([{"do":"reparent","id":")" + id("Box") + R"(","parent":")" + id("Box.Name") + R"("}])",
         "inside itself"},
        {"a reparent beside a namesake",
         R"([{"do":"add","parent":")" + id("") + R"(","object":{"type":"text","name":"Name"}},
             {"do":"reparent","id":")" +
             id("Box.Name") + R"(","parent":")" + id("") + R"("}])",
         "edit 2 (reparent): the container already holds an object named \"Name\""},
        {"a group across containers",
         R"([{"do":"group","ids":[")" + id("Ok") + R"(",")" + id("Box.Name") + R"("]}])",
         "one container"},
        {"a Tab order of another container's object",
         R"([{"do":"tabOrder","parent":")" + id("") + R"(","ids":[")" + id("Box.Name") + R"("]}])",
         "does not lie directly"},
        {"an unknown edit", R"([{"do":"paint"}])", "there is no edit \"paint\""},
        {"a grid step of none", R"([{"do":"grid","step":0}])", "from 1 to 1500"},
        {"an unknown class", R"([{"do":"add","parent":")" + id("") + R"(","class":"Nope"}])",
         "no class \"Nope\""},
        {"no edits", "[]", "a list of edits"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            edit(c.edits);
            // Reached only when the edit was accepted. An exception other than Failure is not
            // caught here and fails the test by itself.
            ADD_FAILURE() << "taken";
        } catch (const Failure& f) {
            EXPECT_NE(std::string(f.what()).find(c.message), std::string::npos) << f.what();
        }
        EXPECT_EQ(editor_->text(), before);
        // A refused list leaves no step behind, so an undo cannot land on a half-made change.
        EXPECT_EQ(editor_->undoCount(), 0u);
    }
}

TEST_F(DesignEditorTest, TheHistoryKeepsTwoHundredStepsAndKnowsTheSavedOne) {
    const std::string before = editor_->text();
    // Each round sets a value different from the one before, so each is a real change and x ends
    // at 250.
    for (int i = 1; i <= 250; ++i)
        edit(R"([{"do":"set","id":")" + id("Ok") + R"(","key":"x","value":)" + std::to_string(i) +
             "}]");
    EXPECT_EQ(editor_->undoCount(), 250u);
    // Puts the saved point at step 250, the top of the history.
    editor_->save();
    EXPECT_FALSE(editor_->dirty());
    for (int i = 0; i < 250; ++i) ASSERT_TRUE(editor_->undo());
    // At the bottom of the history undo returns false and changes nothing.
    EXPECT_FALSE(editor_->undo());
    EXPECT_EQ(editor_->text(), before);
    // The text equals what was first read, but the file now holds the save of step 250, so the
    // design counts as changed.
    EXPECT_TRUE(editor_->dirty());
    for (int i = 0; i < 250; ++i) ASSERT_TRUE(editor_->redo());
    EXPECT_FALSE(editor_->dirty()) << "back at the saved step";
    ASSERT_TRUE(editor_->undo());
    // The undo went back to step 249, so this edit becomes a new step 250 and drops the old one.
    // The number of steps is again that of the save, yet the design must be dirty: comparing
    // counts alone would get this wrong.
    edit(R"([{"do":"grid","step":30}])");
    EXPECT_EQ(editor_->redoCount(), 0u);
    EXPECT_TRUE(editor_->dirty());
    // Step 249 was never saved either, and no redo leads back to the state on disk, so neither
    // direction can make the design unchanged again.
    ASSERT_TRUE(editor_->undo());
    EXPECT_TRUE(editor_->dirty()) << "the saved step is gone with the redo it was on";
}

TEST_F(DesignEditorTest, SavingIsCanonicalKeepsThePreviousFileAndRefusesAFileChangedMeanwhile) {
    // A save without any edit still writes, and it leaves the former content in T.json~.
    editor_->save();
    const std::string saved = readWholeFile(file_);
    EXPECT_EQ(saved, editor_->text());
    EXPECT_EQ(readWholeFile(dir_ / "T.json~"), kForm);
    EXPECT_EQ(saved, kForm) << "the fixture is canonical already";
    // A second editor on the same path, reading what the first one wrote.
    DesignEditor again(file_, testing::publishedKeyOrder(), testing::shippedClassPalette());
    again.save();
    EXPECT_EQ(readWholeFile(file_), saved) << "loading and saving unchanged gives the same bytes";

    edit(R"([{"do":"grid","step":30}])");
    std::string theirs = kForm;
    // Both texts are four characters with their quotes, so the changed file has the same length as
    // the saved one and a comparison of sizes would miss it. The search heeds case and so passes
    // over the name "Ok".
    theirs.replace(theirs.find("\"OK\""), 4, "\"Go\"");
    std::ofstream(file_) << theirs;  // another designer, or an editor
    EXPECT_FALSE(editor_->fileUnchanged());
    try {
        editor_->save();
        ADD_FAILURE() << "saved over the change";
    } catch (const Failure& f) {
        EXPECT_NE(std::string(f.what()).find("was changed on disk"), std::string::npos);
    }
    // The refused save must leave the other's file alone and, as the next check shows, keep the
    // unsaved edit.
    EXPECT_EQ(readWholeFile(file_), theirs);
    EXPECT_TRUE(editor_->dirty());
    // Takes the file's content as the new base and gives up the pending grid step of 30.
    editor_->reload();
    EXPECT_FALSE(editor_->dirty());
    // The file has no gridStep key, so this is the value used in its absence.
    EXPECT_EQ(editor_->gridStep(), 15);
    EXPECT_EQ(editor_->text(), theirs);
    // Accepted now, because the reload made the changed file the one the editor knows.
    editor_->save();
    EXPECT_EQ(readWholeFile(file_), theirs);
}

// Every class of the class form placed on an empty form: the checker finds nothing the
// instance's class needs missing.
TEST_F(DesignEditorTest, EveryClassIsPlacedWithWhatItNeeds) {
    testing::TestDesktop t(true);
    const DesignSchema schema(QUEN_SOURCE_DIR "/docs/design.schema.json");
    // A palette that came up empty would let the loop below pass without placing anything.
    ASSERT_GE(testing::shippedClassPalette().classes().size(), 20u);
    for (const auto& cls : testing::shippedClassPalette().classes()) {
        SCOPED_TRACE(cls.name);
        // Written anew for each class, so that findings come from that class alone. The editor is
        // made after it for the same reason: it has to read the fresh page.
        t.writeDesign("Placed", R"({"title": "Placed", "classForm": ":Quen:Corvane",
                                    "page": {"w": 9000, "h": 9000}})");
        DesignEditor placed(t.dir() / "Placed.json", testing::publishedKeyOrder(),
                            testing::shippedClassPalette());
        // Both instances ask for the name "One" in the same container. An add picks a free name
        // and is not refused, so two instances stand side by side, the second further down the
        // page.
        placed.edit(json::parse(R"([{"do":"add","parent":")" + nodeId(placed.document().page().id) +
                                R"(","class":")" + cls.name + R"(","name":"One","x":150,"y":150},
                                {"do":"add","parent":")" +
                                nodeId(placed.document().page().id) + R"(","class":")" + cls.name +
                                R"(","name":"One","x":150,"y":3000}])"));
        // The checker is given a path, so the instances must be on disk before it runs.
        placed.save();
        // Only findings about something an instance lacks count as failures; others are passed
        // over.
        for (const auto& f : checkDesigns(t.desktop(), schema, {t.dir() / "Placed.json"}))
            EXPECT_EQ(f.message.find(" instance needs "), std::string::npos)
                << f.path << ": " << f.message;
    }
}

TEST(TabOrder, TheLoaderTakesItAndTabFollowsIt) {
    testing::TestDesktop t;
    t.writeDesign("Tabbed", R"({"title": "Tabbed", "page": {"w": 9000, "h": 9000,
        "tabOrder": ["C", "A"], "children": [
        {"type": "field", "name": "A"}, {"type": "button", "name": "B"},
        {"type": "field", "name": "C"}]}})");
    Design d = loadDesign(t.dir() / "Tabbed.json");
    std::string names;
    for (Object* o : tabStops(*d.root)) names += o->name();
    // The listed names come first in the order given, C then A. B, which the list leaves out,
    // follows after them.
    EXPECT_EQ(names, "CAB");

    struct Case {
        const char* name;
        const char* order;
        // A part of the expected message. The doubled name is "A" and "a", so the list compares
        // names without regard to case, and the message quotes the later spelling.
        const char* message;
    } bad[] = {{"a name it does not hold", R"(["A", "Z"])", "names \"Z\", which it does not hold"},
               {"a name twice", R"(["A", "a"])", "names \"a\" twice"},
               {"not a list", R"("A")", "a list of names"}};
    for (const Case& c : bad) {
        SCOPED_TRACE(c.name);
        // The order is spliced in as raw JSON, which lets one case put a string where a list
        // belongs.
        t.writeDesign("Bad", std::string(R"({"title": "Bad", "page": {"tabOrder": )") + c.order +
                                 R"(, "children": [{"type": "field", "name": "A"}]}})");
        try {
            loadDesign(t.dir() / "Bad.json");
            ADD_FAILURE() << "loaded";
        } catch (const Failure& f) {
            EXPECT_NE(std::string(f.what()).find(c.message), std::string::npos) << f.what();
        }
    }
}

}  // namespace
}  // namespace quen
