// Data-bound table frames: moving between records, edit mode, posting, key violations,
// deletes that handlers refuse or let through, and what a snapshot shows of the rows.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "host/core/Constants.h"
#include "host/desktop/Desktop.h"
#include "host/desktop/OpenForm.h"
#include "host/desktop/Snapshot.h"
#include "host/objects/Event.h"
#include "host/objects/Object.h"
#include "host/objects/TableFrame.h"
#include "host/tables/Fixtures.h"
#include "host/tables/History.h"
#include "host/tables/TCursor.h"
#include "tests/support/DesktopOnStore.h"
#include "tests/support/TableStores.h"
#include "tests/support/Tables.h"

namespace quen {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;
using testing::writeTable;

// Feeds keys, typed text and clicks to a desktop that shows two frames on one Fruit table, then
// checks the fields, the record's place and what was stored. The fixture opens the form, binds
// handlers that note each action and error they receive, and puts the focus on the name field of
// the first record. Tests compare those notes as exact lists, so they clear them where earlier
// inputs would get in the way. Stored rows are read through a separate cursor, which tells a
// posted change from one that is merely on screen. The rows are listed out of key order so that
// sorting by key shows.
constexpr const char* kFruit = R"({
  "columns": [{"name": "Name", "type": "A10"}, {"name": "Colour", "type": "A10"},
              {"name": "Weight", "type": "S"}],
  "key": ["Name"],
  "rows": [["Plum", "purple", 40], ["Apple", "red", 150], ["Cherry", "red", 8],
           ["Banana", "yellow", 120], ["Lemon", "yellow", 90]]})";

// Four rows fit the frame: 316 of header, then 4 × 180.
constexpr const char* kFrames = R"({"title": "Frames", "page": {"w": 8000, "h": 4000, "children": [
  {"type": "box", "name": "box", "x": 100, "y": 100, "w": 3600, "h": 1200, "children": [
    {"type": "tableFrame", "name": "frame", "table": ":Data:FRUIT.DB", "x": 30, "y": 30, "w": 3400, "h": 1036,
     "children": [
      {"type": "header", "x": 0, "y": 0, "w": 3400, "h": 316, "children": [
        {"type": "text", "x": 100, "y": 75, "w": 900, "h": 166, "text": "Name"}]},
      {"type": "record", "name": "TheRecord", "x": 0, "y": 316, "w": 3400, "h": 180, "children": [
        {"type": "field", "name": "a", "field": "name", "x": 100, "y": 0, "w": 1000, "h": 165},
        {"type": "field", "name": "w", "field": "Weight", "x": 1200, "y": 0, "w": 800, "h": 165}]}]}]},
  {"type": "tableFrame", "name": "other", "table": ":Data:Fruit", "x": 4000, "y": 100, "w": 2000, "h": 900,
   "children": [{"type": "record", "name": "TheRecord", "x": 0, "y": 0, "w": 2000, "h": 180, "children": [
      {"type": "field", "name": "b", "field": "Name", "x": 0, "y": 0, "w": 1000, "h": 165}]}]}]}})";

// The frames show the table Fruit of the alias Data, on each store in turn.
class Frame : public testing::DesktopOnStore {
  protected:
    // Without a store it returns before the form is opened, and the pointers stay null. One test
    // calls it again to start on a rewritten table; the noted actions, errors and page targets are
    // not emptied here, so they carry over.
    void SetUp() override {
        if (!useStore("Data")) return;
        writeTable(tables.where(), "Fruit", kFruit);
        t.writeDesign("Frames", kFrames);
        t.desktop().addModule({"Frames", false, [this](OpenForm& form) {
                                   Object& frame = *form.root().find("frame");
                                   frame.bind("action", [this](Call& call) {
                                       Event& e = call.event(0);
                                       // Noted before the refusal, so a refused action still
                                       // appears in the list. A test sees the refusal by what does
                                       // not follow, such as a missing DataArriveRecord.
                                       actions.push_back(e.id());
                                       if (refuse == e.id()) e.setErrorCode(UserError + 1);
                                       return Value();
                                   });
                                   // The page stands above both the box and the frame, so it gets
                                   // the events that bubble out of the frame, and the target's
                                   // name tells which object they were aimed at.
                                   form.root().child("Page").bind("action", [this](Call& call) {
                                       pageTargets.push_back(call.event(0).target().name());
                                       return Value();
                                   });
                                   frame.bind("error", [this](Call& call) {
                                       Event& e = call.event(0);
                                       // Noted as target and code, such as "w" followed by the
                                       // number of peFieldValidation: the tests tell errors raised
                                       // on a field from those raised on the whole frame.
                                       errors.push_back(e.target().name() + " " +
                                                        std::to_string(e.errorCode()));
                                       return Value();
                                   });
                               }});
        form = &t.desktop().openForm("Frames");
        frame = dynamic_cast<TableFrame*>(form->root().find("frame"));
        ASSERT_NE(frame, nullptr);
        record = form->root().find("frame")->find("TheRecord");
        nameField = record->find("a");
        weightField = record->find("w");
        // Keys reach the frame only while the focus is inside it. Opening the form and this move
        // must add nothing to the noted actions, as the tests expect their own inputs to be the
        // first entries.
        t.desktop().moveTo(*nameField);
    }
    void key(const char* name) { t.desktop().handle({InputKind::Key, {}, name, 0}); }
    void type(const char* text) { t.desktop().handle({InputKind::Type, {}, text, 0}); }
    // Rows count from 0 at the first visible one. For row 2 the pointer goes 316 + 360 + 90 = 766
    // below the frame's top, the middle of that row, and 150 across, inside the name field, which
    // starts at 100. The button events carry no point, so the Move has to come first.
    void clickRow(int row) {
        Point o = frame->screenOrigin();
        t.desktop().handle({InputKind::Move, Point{o.x + 150, o.y + 316 + row * 180 + 90}, "", 0});
        t.desktop().handle({InputKind::LeftDown, {}, "", 0});
        t.desktop().handle({InputKind::LeftUp, {}, "", 0});
    }
    // Opens a cursor of its own on each call, so typing that has not been posted does not show.
    // The names come in key order, whatever order they were written in.
    std::vector<std::string> tableNames() {
        TCursor c;
        c.open(t.desktop(), ":Data:Fruit");
        std::vector<std::string> out;
        c.scan([&] { out.push_back(c.field("Name").asString()); });
        return out;
    }
    // What a snapshot shows of one field: "row:text@y" per visible row.
    std::vector<std::string> shown(const std::string& name) {
        // Fields on the page outside a frame have no row and are passed over. All forms are
        // searched by name alone, which is why the two frames name their fields differently, "a"
        // and "b".
        std::vector<std::string> out;
        nlohmann::json snapshot = t.desktop().snapshot().json();
        for (const auto& f : snapshot["forms"])
            for (const auto& o : f["objects"])
                if (o["name"] == name && o.contains("row"))
                    out.push_back(std::to_string(o["row"].get<int>()) + ":" +
                                  o["text"].get<std::string>() + "@" +
                                  std::to_string(o["y"].get<int>()));
        return out;
    }
    OpenForm* form = nullptr;
    TableFrame* frame = nullptr;
    Object* record = nullptr;
    Object* nameField = nullptr;
    Object* weightField = nullptr;
    std::vector<int> actions;
    std::vector<std::string> errors;
    std::vector<std::string> pageTargets;
    // Action id that the frame's handler answers with an error code; 0 while nothing is to be
    // refused. The handler reads it at each event, so a test may set it with the form already
    // open.
    int refuse = 0;
};

// Plum is written first but Apple comes first by key. The count takes in all five records, though
// only (1036 - 316) / 180 = 4 rows fit.
TEST_P(Frame, OpensOnTheFirstRecordInKeyOrder) {
    EXPECT_EQ(nameField->text(), "Apple");
    EXPECT_EQ(weightField->text(), "150");
    EXPECT_EQ(record->rect().y, 316);
    EXPECT_EQ(frame->visibleRows(), 4);
    EXPECT_EQ(frame->recordCount(), 5u);
}

// One record object serves all rows and moves to the row of the current record, so its y tells
// which row that is: 316 + 180 = 496 for Banana.
TEST_P(Frame, MovingSendsArriveAndPlacesTheRecord) {
    key("Down");
    EXPECT_THAT(actions, ElementsAre(DataNextRecord, DataArriveRecord));
    EXPECT_EQ(nameField->text(), "Banana");
    EXPECT_EQ(record->rect().y, 316 + 180);
    for (int i = 0; i < 3; ++i) key("Down");
    EXPECT_EQ(nameField->text(), "Plum");
    EXPECT_EQ(frame->shownRow(), 3u);  // scrolled: Plum, the fifth record, on the fourth row
    EXPECT_EQ(frame->currentRow(), 4u);
    EXPECT_EQ(record->rect().y, 316 + 3 * 180);
    // The list is compared whole, so the four moves so far have to be dropped first.
    actions.clear();
    key("Down");  // past the last record: no move, no arrival
    EXPECT_THAT(actions, ElementsAre(DataNextRecord));
    // Plum is record 4 counting from 0, and a page takes it back to record 0; PageDown then
    // returns to record 4.
    key("PageUp");
    EXPECT_EQ(nameField->text(), "Apple");
    EXPECT_EQ(record->rect().y, 316);
    key("PageDown");
    EXPECT_EQ(nameField->text(), "Plum");
    key("Up");
    EXPECT_EQ(nameField->text(), "Lemon");
}

TEST_P(Frame, DataEventsAimAtTheFocusedField) {
    key("Down");
    // The frame sees each as it bubbles; the page sees the field, never the frame twice.
    EXPECT_THAT(actions, ElementsAre(DataNextRecord, DataArriveRecord));
    EXPECT_THAT(pageTargets, ElementsAre("a", "a"));
    // The box contains the frame, so this also shows that focus on an object around the frame is
    // not enough.
    t.desktop().moveTo(*form->root().find("box"));
    key("Down");  // the frame holds no focus: no keys reach it
    EXPECT_EQ(nameField->text(), "Banana");
}

TEST_P(Frame, ARefusedMoveStaysPut) {
    // The error code set in the handler stops the move itself, and so no arrival follows the
    // request.
    refuse = DataNextRecord;
    key("Down");
    EXPECT_THAT(actions, ElementsAre(DataNextRecord));
    EXPECT_EQ(nameField->text(), "Apple");
}

// A click goes straight to the arrival, with no DataNextRecord or similar request before it. The
// pressed field takes the focus too, here the name field of the same object on its new row.
TEST_P(Frame, ALeftPressOnARowMovesThere) {
    clickRow(2);
    EXPECT_EQ(nameField->text(), "Cherry");
    EXPECT_THAT(actions, ElementsAre(DataArriveRecord));
    EXPECT_EQ(record->rect().y, 316 + 2 * 180);
    EXPECT_EQ(t.desktop().focus(), nameField);
    clickRow(2);  // the current row: no arrival
    EXPECT_THAT(actions, ElementsAre(DataArriveRecord));
}

TEST_P(Frame, TypingOutsideEditModeIsAnError) {
    type("Fig");
    // Raised on the field that was typed in, whereas a delete outside edit mode is raised on the
    // frame.
    EXPECT_THAT(errors, ElementsAre("a " + std::to_string(peNotInEditMode)));
    EXPECT_EQ(nameField->text(), "Apple");
    EXPECT_FALSE(frame->isEdit());
    EXPECT_FALSE(nameField->isEdit());
}

TEST_P(Frame, EditModeTogglesAndPostsOnLeaving) {
    key("F9");
    EXPECT_THAT(actions, ElementsAre(DataBeginEdit));
    EXPECT_TRUE(nameField->isEdit());
    t.desktop().moveTo(*weightField);
    // The first typing after arriving in a field replaces what it held: 150 becomes 15, not 15015.
    type("15");
    EXPECT_EQ(weightField->text(), "15");
    key("F9");
    // Moving between fields of one record posts nothing and keeps edit mode. The post on leaving
    // is part of DataEndEdit and shows as no action of its own.
    EXPECT_THAT(actions, ElementsAre(DataBeginEdit, DataEndEdit));
    EXPECT_FALSE(frame->isEdit());
    TCursor c;
    c.open(t.desktop(), ":Data:Fruit");
    EXPECT_EQ(c.field("Weight").asInt(), 15);
    EXPECT_TRUE(errors.empty());
}

TEST_P(Frame, ARefusedBeginEditStaysOutOfEditMode) {
    refuse = DataBeginEdit;
    key("F9");
    EXPECT_FALSE(frame->isEdit());
}

// Typing a key that another record has is let through until the post, which then fails. The frame
// keeps both the typed text and edit mode, and each further attempt to leave the record tries the
// post again, hence the second error. Cancelling brings back the stored Plum, after which F9 has
// nothing to refuse.
TEST_P(Frame, AKeyViolationIsRaisedAndCancelUndoesIt) {
    key("F9");
    key("PageDown");  // Plum
    type("Apple");
    key("F9");
    EXPECT_THAT(errors, ElementsAre("frame " + std::to_string(peKeyViol)));
    EXPECT_TRUE(frame->isEdit());  // leaving edit mode waits for a record that can be posted
    EXPECT_EQ(nameField->text(), "Apple");
    key("Up");  // neither can the record be left
    EXPECT_EQ(errors.size(), 2u);
    EXPECT_EQ(nameField->text(), "Apple");
    t.desktop().action(*frame, DataCancelRecord);
    EXPECT_EQ(nameField->text(), "Plum");
    key("F9");
    EXPECT_FALSE(frame->isEdit());
    EXPECT_THAT(tableNames(), ElementsAre("Apple", "Banana", "Cherry", "Lemon", "Plum"));
}

TEST_P(Frame, PostRecordOnAFieldPostsAndFollowsTheRecord) {
    key("F9");
    type("Kiwi");
    EXPECT_EQ(t.desktop().action(*nameField, DataPostRecord), 0);
    EXPECT_THAT(tableNames(), ElementsAre("Banana", "Cherry", "Kiwi", "Lemon", "Plum"));
    // Kiwi replaces Apple and sorts third, index 2. With five records and four rows the top row
    // can start no lower than index 5 - 4 = 1, so the record cannot stay on row 0 and stands on
    // row 2 - 1 = 1.
    EXPECT_EQ(frame->currentRow(), 2u);
    // The record keeps its row as far as a full frame allows: Cherry, Kiwi, Lemon, Plum.
    EXPECT_EQ(frame->shownRow(), 1u);
    EXPECT_EQ(record->rect().y, 316 + 180);
}

TEST_P(Frame, AValueThatDoesNotFitIsAValidationError) {
    key("F9");
    t.desktop().moveTo(*weightField);
    // The field takes any text while it is typed; the check against the number column comes at the
    // post, and the error names the field at fault instead of the frame.
    type("heavy");
    key("F9");
    EXPECT_THAT(errors, ElementsAre("w " + std::to_string(peFieldValidation)));
    EXPECT_TRUE(frame->isEdit());
}

TEST_P(Frame, TypingStopsAtTheWidthOfTheFieldsColumn) {
    key("F9");
    type("Watermelons");  // eleven letters for an A10 column
    EXPECT_EQ(nameField->text(), "Watermelon");
    type("s");
    EXPECT_EQ(nameField->text(), "Watermelon");
    // Typed before the end of a full field, nothing goes in and nothing is pushed out of it;
    // where there is room, as much as fits goes in where the caret stands.
    const struct {
        const char* keys;
        const char* typed;
        const char* shown;
    } cases[] = {
        {"Home", "X", "Watermelon"},   {"Left", "X", "Watermelon"}, {"Backspace", "", "Watermelo"},
        {"Home", "XYZ", "XWatermelo"}, {"End", "Q", "XWatermelo"},
    };
    // The cases build on one another, so their order matters. Backspace leaves nine letters, which
    // gives room for one: of "XYZ" only the X goes in, and the field is full again when Q is
    // typed.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.keys) + " " + c.typed);
        key(c.keys);
        if (*c.typed) type(c.typed);
        EXPECT_EQ(nameField->text(), c.shown);
    }
    key("F9");
    EXPECT_TRUE(errors.empty());
    EXPECT_THAT(tableNames(), ElementsAre("Banana", "Cherry", "Lemon", "Plum", "XWatermelo"));
}

TEST_P(Frame, APostOfARecordChangedElsewhereIsRefusedAndShowsTheRecordAsItStands) {
    struct Case {
        const char* elsewhere;
        const char* shownName;
        const char* shownWeight;
        std::vector<std::string> names;
    } cases[] = {
        {"UPDATE {T} SET \"Weight\" = 151 WHERE \"Name\" = 'Apple'",
         "Apple",
         "151",
         {"Apple", "Banana", "Cherry", "Lemon", "Plum"}},
        // Apple was the second record added: the first added takes its place in key order.
        {"DELETE FROM {T} WHERE \"Name\" = 'Apple'",
         "Banana",
         "120",
         {"Banana", "Cherry", "Lemon", "Plum"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.elsewhere);
        // Each turn needs the original five rows and a newly opened form, since the turn before
        // changed the table and ended with its own edits.
        writeTable(tables.where(), "Fruit", kFruit);
        SetUp();
        key("F9");
        type("Kiwi");
        tables.runElsewhere("Fruit", c.elsewhere);
        // The noted errors survive the second SetUp, so without this the next turn would also see
        // the error of the one before.
        errors.clear();
        key("F9");
        // Unlike a key violation, this drops the typed Kiwi: the record was no longer as it was
        // when editing began, so the frame shows the stored one, or its successor when it is gone.
        EXPECT_THAT(errors, ElementsAre("frame " + std::to_string(peRecordChanged)));
        EXPECT_EQ(nameField->text(), c.shownName);
        EXPECT_EQ(weightField->text(), c.shownWeight);
        EXPECT_EQ(tableNames(), c.names);
        key("F9");  // nothing is left to post
        EXPECT_FALSE(frame->isEdit());
    }
}

TEST_P(Frame, ADeleteRefusedByAnErrorCodeKeepsTheRecord) {
    key("F9");
    refuse = DataDeleteRecord;
    key("CtrlDelete");
    // The request is noted, but no arrival follows, as the current record stays.
    EXPECT_THAT(actions, ElementsAre(DataBeginEdit, DataDeleteRecord));
    EXPECT_EQ(nameField->text(), "Apple");
    EXPECT_EQ(tableNames().size(), 5u);
}

TEST_P(Frame, ADeleteNotRefusedRemovesTheRecordFromTheTable) {
    key("F9");
    key("Down");
    actions.clear();
    key("CtrlDelete");
    // Cherry moves up into the deleted Banana's place and is arrived at without a move being
    // requested. The table already lacks Banana while the frame is still in edit mode.
    EXPECT_THAT(actions, ElementsAre(DataDeleteRecord, DataArriveRecord));
    EXPECT_EQ(nameField->text(), "Cherry");
    EXPECT_THAT(tableNames(), ElementsAre("Apple", "Cherry", "Lemon", "Plum"));
}

TEST_P(Frame, ADeleteOutsideEditModeIsAnErrorAndAsksNothing) {
    key("CtrlDelete");
    // The edit mode check comes before the handlers are asked, so not even DataDeleteRecord
    // reaches them.
    EXPECT_TRUE(actions.empty());
    EXPECT_THAT(errors, ElementsAre("frame " + std::to_string(peNotInEditMode)));
    EXPECT_EQ(tableNames().size(), 5u);
}

TEST_P(Frame, ASnapshotShowsEveryVisibleRow) {
    key("Down");
    Point o = frame->screenOrigin();
    int y0 = o.y + 316;
    EXPECT_THAT(
        shown("a"),
        ElementsAre("0:Apple@" + std::to_string(y0), "1:Banana@" + std::to_string(y0 + 180),
                    "2:Cherry@" + std::to_string(y0 + 360), "3:Lemon@" + std::to_string(y0 + 540)));
    auto snapshot = t.desktop().snapshot().json();
    // The one field object is listed once per visible row; exactly one of these entries may be
    // marked as the current record.
    int current = 0;
    for (const auto& o2 : snapshot["forms"][0]["objects"]) {
        if (o2["name"] == "frame") {
            EXPECT_EQ(o2["grid"], nlohmann::json({0, 0, 0}));
        }
        if (o2["name"] == "a" && o2.value("current", false)) ++current;
    }
    EXPECT_EQ(current, 1);
}

TEST_P(Frame, TheRowsFillFromAfterWhenRecordsBeforeGo) {
    for (int i = 0; i < 3; ++i) key("Down");
    EXPECT_THAT(shown("a"), ElementsAre(StartsWith("0:Apple"), StartsWith("1:Banana"),
                                        StartsWith("2:Cherry"), StartsWith("3:Lemon")));
    TCursor other;  // another person's, through another cursor
    other.open(t.desktop(), ":Data:Fruit");
    other.edit();
    // Deleting leaves the cursor on the next record, so the second call takes Banana without a
    // move between them.
    other.deleteRecord();  // Apple
    other.deleteRecord();  // Banana
    for (const char* name : {"Quince", "Rowan"}) {
        other.insertRecord();
        other.setField("Name", Value(name));
        ASSERT_TRUE(other.post());
    }
    key("F1");  // the end of any input catches up
    EXPECT_EQ(nameField->text(), "Lemon");
    // Lemon was on row 3, but only Cherry is left before it, so it can stand no lower than row 1.
    // The two new records fill the rows this frees below.
    EXPECT_EQ(frame->shownRow(), 1u);
    EXPECT_THAT(shown("a"), ElementsAre(StartsWith("0:Cherry"), StartsWith("1:Lemon"),
                                        StartsWith("2:Plum"), StartsWith("3:Quince")));
    key("Up");
    EXPECT_EQ(nameField->text(), "Cherry");
    key("Up");  // the first record: nowhere to go
    EXPECT_EQ(nameField->text(), "Cherry");
    EXPECT_EQ(frame->shownRow(), 0u);
}

// The frames name the table differently, as FRUIT.DB and Fruit, and must still share its changes.
// The other frame was on Apple as well, so the delete also takes away its own current record.
TEST_P(Frame, ChangesThroughOneFrameShowInAnother) {
    Object& other = *form->root().find("other");
    EXPECT_THAT(shown("b").front(), HasSubstr("Apple"));
    key("F9");
    key("CtrlDelete");
    EXPECT_EQ(other.find("b")->text(), "Banana");  // followed at the end of the input
    EXPECT_THAT(shown("b"), ElementsAre(HasSubstr("Banana"), HasSubstr("Cherry"),
                                        HasSubstr("Lemon"), HasSubstr("Plum")));
    // Asked again because the snapshot showed four rows through this one field object, and has to
    // leave it on the current record.
    EXPECT_EQ(other.find("b")->text(), "Banana");
}

TEST_P(Frame, AFrameWhoseTableCannotBeOpenedOpensEmpty) {
    t.writeDesign("Lost", R"({"title": "Lost", "page": {"w": 3000, "h": 2000, "children": [
        {"type": "tableFrame", "name": "lost", "table": ":Quen:Nowhere", "x": 0, "y": 0, "w": 2000, "h": 900,
         "children": [{"type": "record", "x": 0, "y": 0, "w": 2000, "h": 180, "children": [
            {"type": "field", "name": "f", "field": "Name", "x": 0, "y": 0, "w": 1000, "h": 165}]}]}]}})");
    OpenForm& lost = t.desktop().openForm("Lost");
    EXPECT_THAT(t.transcript(), HasSubstr("there is no table \":Quen:Nowhere\""));
    Object& field = *lost.root().find("f");
    EXPECT_TRUE(field.text().empty());
    // The field can still take the focus, so these keys do reach a frame that has no table behind
    // it.
    t.desktop().moveTo(field);
    key("Down");
    key("F9");
    EXPECT_FALSE(field.isEdit());
}

// The right button over a record offers its history; a change picked from it, and a Yes, puts
// the record back as it was before that change.
TEST_P(Frame, TheRightButtonShowsARecordsHistoryAndRestoresFromIt) {
    if (!tables.available()) return;
    // The host's words for it are rows of the message table.
    buildTable(std::filesystem::path(QUEN_SOURCE_DIR) / "data/tables/Message.json", t.dir());
    // Looks up each wording as the desktop does, so the lines built here match the menu's word for
    // word. It needs the message table built above.
    const HistoryWords words([&](std::string_view id) { return t.desktop().hostText(id).title; });
    TCursor c;
    c.open(t.desktop(), ":Data:Fruit");
    ASSERT_TRUE(c.locate("Name", Value("Apple")));
    c.edit();
    c.setField("Weight", Value(160));
    ASSERT_TRUE(c.post());
    // No second edit() is needed, as a post leaves the cursor in edit mode.
    c.setField("Weight", Value(170));
    ASSERT_TRUE(c.post());
    auto rows = c.history();
    // Just the two posts count; the rows written when the table was set up leave no history.
    ASSERT_EQ(rows.size(), 2u);
    // The newest first, numbered.
    const std::string newest = "1. " + historyLine(c.fields(), rows[1], words);
    // history() lists the oldest change first and the menu the newest, so index 0 becomes number
    // 2.
    const std::string oldest = "2. " + historyLine(c.fields(), rows[0], words);
    EXPECT_THAT(oldest, HasSubstr("changed  Weight 150 \u2192 160"));
    // Every case starts with this, and it expects exactly these two changes in the menu. The
    // restoring case therefore has to come last, since it adds a third.
    const std::string open =
        "rightclick w\nexpect menu \"Copy\" \"Paste\" \"History\u2026\"\n"
        "pick \"History\u2026\"\nexpect menu \"" +
        newest + "\" \"" + oldest + "\"\n";
    struct Case {
        const char* what;
        std::string then;
        const char* weight;
        std::size_t rows;
    } cases[] = {
        {"dismissed", "dismiss\n", "170", 2},
        {"answered No", "pick \"" + oldest + "\"\nanswer No\n", "170", 2},
        {"restored", "pick \"" + oldest + "\"\nanswer Yes\n", "150", 3},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        // Restoring from the older change gives 150, the weight before it, and so undoes the later
        // change to 170 too. The restoring is itself recorded, which makes three entries.
        t.play(open + k.then + "expect value w \"" + k.weight + "\"");
        ASSERT_TRUE(c.locate("Name", Value("Apple")));
        EXPECT_EQ(c.history().size(), k.rows);
    }
    EXPECT_EQ(c.history().back().action, "restore");
    // A record without history says so.
    clickRow(1);
    t.play(
        "rightclick w\npick \"History\u2026\"\n"
        "expect dialog info \"History\" \"This record has no history yet.\"\nanswer OK");
}

INSTANTIATE_TEST_SUITE_P(Stores, Frame, testing::kStores, testing::storeName);

}  // namespace
}  // namespace quen
