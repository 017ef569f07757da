// The drop-down classes on a user form: DL from a table column and from its own list,
// DLConfirm's question, Ddate's calendar, Dlook's table-driven lookups, and the
// right-button lookups of DField and DF.
#include <gtest/gtest.h>

#include "host/core/Dates.h"
#include "host/desktop/Desktop.h"
#include "host/desktop/Form.h"
#include "host/objects/ListObject.h"
#include "host/tables/TableServices.h"
#include "tests/classform/ClassFormTest.h"
#include "tests/support/DateToolCells.h"
#include "tests/support/Tables.h"

namespace quen::testing {
namespace {

// The table the lookups offer, in key order: an id, a description with a ":" in it, and a
// number.
constexpr const char* kStaff = R"({"columns": [
    {"name": "Id", "type": "S"}, {"name": "Name", "type": "A20"}, {"name": "Rate", "type": "N"}],
  "key": ["Id"],
  "rows": [[12, "Fred", 2.5], [7, "Ann: senior", 1.25], [30, "Zoe", 4]]})";

// Lookups of every kind. The field names are spelt in other letter cases than the ones
// the class asks for, and one IdField too.
constexpr const char* kLookup = R"({"columns": [
    {"name": "LOOKUP_ID", "type": "A40"}, {"name": "tablename", "type": "A64"},
    {"name": "IDFIELD", "type": "A32"}, {"name": "detailfield", "type": "A32"},
    {"name": "IdFIRST", "type": "A1"}, {"name": "returntype", "type": "A4"},
    {"name": "IDTYPE", "type": "A1"}],
  "key": ["LOOKUP_ID"],
  "rows": [
    ["YIdA", ":Quen:Staff", "Id", "Name", "Y", "ID", "A"],
    ["YDescA", ":Quen:Staff", "id", "Name", "Y", "Desc", "A"],
    ["NIdS", ":Quen:Staff", "Id", "Name", "N", "ID", "S"],
    ["NDescA", ":Quen:Staff", "Id", "Name", "N", "Desc", "A"],
    ["LowerY", ":Quen:Staff", "Id", "Name", "y", "ID", "A"],
    ["LowerId", ":Quen:Staff", "Id", "Name", "Y", "id", "A"],
    ["LowerS", ":Quen:Staff", "Id", "Name", "Y", "ID", "s"],
    ["RateN", ":Quen:Staff", "Rate", "Name", "Y", "ID", "N"],
    ["Colour", ":Quen:Staff", "Id", "Name", "N", "Desc", "A"],
    [":QUEN:STAFF.ID", ":Quen:Staff", "Id", "Name", "Y", "ID", "S"]]})";

// Returns the middle of a JSON object, with neither braces nor outer commas, so the caller has to
// place those around it.
std::string at(int x, int y, int w, int h) {
    return R"("x": )" + std::to_string(x) + R"(, "y": )" + std::to_string(y) + R"(, "w": )" +
           std::to_string(w) + R"(, "h": )" + std::to_string(h);
}

// A group box holding an instance and the objects its class needs beside it.
std::string group(const std::string& name, int x, int y, const std::string& children) {
    // A box is 2900 wide, so two of them 3000 apart stay clear of each other. The names inside
    // repeat from box to box, which is why the tests reach them through the box's name.
    return R"({"type": "box", "name": ")" + name + R"(", )" + at(x, y, 2900, 1400) +
           R"(, "children": [)" + children + "]}";
}
std::string button(const std::string& name) {
    return R"({"type": "button", "name": ")" + name + R"(", )" + at(100, 100, 900, 300) +
           R"(, "text": "v"})";
}
// DS tells a class where its lines come from: a table column such as ":Quen:TabText.Text" for DL,
// a lookup id such as "YIdA" for Dlook.
std::string ds(const std::string& text) {
    return R"({"type": "text", "name": "DS", )" + at(1100, 100, 1700, 300) + R"(, "text": ")" +
           text + R"("})";
}
std::string listField(const std::string& type, const std::string& value) {
    return R"({"type": ")" + type + R"(", "name": "ListField", )" + at(100, 600, 2600, 300) +
           R"(, "value": ")" + value + R"("})";
}
// ListField holding its own hidden list of choices.
std::string listFieldWithList() {
    // Without a DS beside it the button offers this inner list; the list itself is hidden, and
    // "old" shows whether a pick was written.
    return R"({"type": "field", "name": "ListField", "display": "dropdown", )" +
           at(100, 600, 2600, 300) + R"(, "value": "old", "children": [
        {"type": "list", "name": "List", "visible": false, "items": ["Red", "Green", "Blue"]}]})";
}
// A field bound to Staff.Id holding TheField in its corner, away from its centre.
std::string boundField(const std::string& name, int x, int y) {
    return R"({"type": "field", "name": ")" + name + R"(", )" + at(x, y, 2600, 300) +
           R"(, "table": ":Quen:Staff", "field": "Id", "value": "current", "children": [
        {"type": "text", "name": "TheField", )" +
           at(0, 0, 300, 100) + R"(, "text": "untouched"}]})";
}

// The usual course of a test: open() writes and opens a form named Drops, the script presses or
// right-clicks an instance and picks a line, and the value of ListField or TheField shows what the
// class wrote. dialogs() then tells whether a message came up along the way.
class DropDown : public ClassFormTest {
  protected:
    // Both tables must exist before a lookup runs: Lookup holds the rule, Staff the lines that are
    // offered.
    void SetUp() override {
        writeTable(t.dir(), "Staff", kStaff);
        writeTable(t.dir(), "Lookup", kLookup);
    }

    void open(const std::string& children) {
        writeUserForm("Drops", children);
        t.play("open Drops");
    }
    // The object name inside the group box.
    Object& part(const std::string& groupName, const std::string& name) {
        // The search starts at the box, so that the right one of several ListFields is found. A
        // missing name throws, since a reference cannot stand for nothing.
        Object* o = object(groupName).find(name);
        if (!o) throw std::runtime_error("no object " + name + " in " + groupName);
        return *o;
    }
    // Gathers the transcript lines that begin with "dialog "; rfind at position 0 is the prefix
    // test. The transcript is read from its start, so an empty result covers the whole test so
    // far, not just the last script. The cast is there because t is const inside a const method.
    std::string dialogs() const {
        std::string out;
        for (const auto& l : const_cast<TestDesktop&>(t).desktop().transcript().lines())
            if (l.rfind("dialog ", 0) == 0) out += l + "\n";
        return out;
    }
};

TEST_F(DropDown, DLOffersTheColumnThatDSNamesAndFillsAFieldOrAText) {
    open(group("toField", 0, 0,
               button("_DL_a") + "," + ds(":Quen:TabText.Text") + "," + listField("field", "")) +
         "," +
         group("toText", 3000, 0,
               button("_DL_b") + "," + ds(":Quen:TabText.Text") + "," + listField("text", "")));
    // The expected lines come from the table itself, so its contents may change as long as three
    // rows remain for column[2].
    const std::vector<std::string> column = readColumn(t.desktop(), ":Quen:TabText.Text");
    ASSERT_GE(column.size(), 3u);
    for (const char* groupName : {"toField", "toText"}) {
        SCOPED_TRACE(groupName);
        const std::string g = groupName;
        t.play("press " + g + "._DL_*\nexpect form \"Select an item\" shown\npick \"" + column[2] +
               "\"\nexpect value " + g + ".ListField \"" + column[2] +
               "\"\nexpect form \"Select an item\" hidden");
        EXPECT_EQ(object("List").as<ListObject>().items(), column);
    }
    EXPECT_EQ(dialogs(), "");
}

TEST_F(DropDown, DLWithoutDSOffersItsOwnListInOrderAndLeavesItsLastItemCurrent) {
    open(group("own", 0, 0, button("_DL_own") + "," + listFieldWithList()));
    t.play(
        "press _DL_own*\nexpect items List \"Red\" \"Green\" \"Blue\"\npick \"Green\"\n"
        "expect value own.ListField \"Green\"");
    ListObject& own = object("own").find("List")->as<ListObject>();
    // Positions count from 1: Blue is the third of three items, and it stays current although the
    // pick was Green, the second.
    EXPECT_EQ(own.selection(), 3);
}

TEST_F(DropDown, DLConfirmAsksOnlyWhileItsConfirmationIsOn) {
    open(group("conf", 0, 0,
               button("_DLConfirm_c") + "," + listFieldWithList() + "," +
                   R"({"type": "field", "name": "_BConfirm_ask", "display": "checkbox",
                       "value": "N", "checked": "Y", "unchecked": "N", )" +
                   at(1100, 100, 1500, 300) + "}"));
    struct Step {
        const char* name;
        bool flip;  // press the check box first
        const char* pick;
        const char* answers;  // script lines after the pick
        const char* expected;
    };
    // The steps build on one another. The box starts at N with no flag stored; the flip in step
    // two turns the question on, step three leaves it on and its No keeps step two's Blue, and the
    // last flip turns it off.
    const Step steps[] = {
        {"no stored flag: no question", false, "Green", "", "Green"},
        {"confirmation on, Yes", true, "Blue",
         "expect dialog question \"Change Value\" \"Do you want to change the value to Blue ? \"\n"
         "answer Yes\n",
         "Blue"},
        {"confirmation on, No", false, "Red",
         "expect dialog question \"Change Value\" \"Do you want to change the value to Red ? \"\n"
         "answer No\nexpect dialog stop \"Value not changed\" \"The change value was "
         "cancelled\"\nanswer OK\n",
         "Blue"},
        {"confirmation off again", true, "Red", "", "Red"},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.name);
        if (s.flip) t.play("press _BConfirm_ask*");
        t.play(std::string("press _DLConfirm_c*\npick \"") + s.pick + "\"\n" + s.answers +
               "expect nodialog\nexpect value conf.ListField \"" + s.expected + "\"");
    }
}

TEST_F(DropDown, DdateStartsOnTheFieldsDateOrTodayAndWritesThePickedDate) {
    open(group("dates", 0, 0, button("_Ddate_d") + "," + listField("field", "01/13/94")));
    // The two-digit 94 is read as 1994. January 1994 begins on a Saturday, which puts the 1st in
    // s7 and the 14th in s20 (7 + 13).
    t.play("press _Ddate_d*\nexpect form \"DateTool\" shown\n" +
           expectHeader(makeDate(1994, 1, 13)) +
           "press s20\nexpect value dates.ListField \"01/14/1994\"\n"
           "expect form \"DateTool\" hidden");
    // An empty field gives the tool no date of its own, so it has to start on today's.
    part("dates", "ListField").setValue(Value(""));
    const Date pick = otherDay(t.clock().today());
    t.play("press _Ddate_d*\n" + expectHeader(t.clock().today()) + "press " + dayCell(pick));
    EXPECT_EQ(part("dates", "ListField").text(), formatDate(pick));
    EXPECT_EQ(dialogs(), "");
}

// Closing the tool counts as taking the date it started on; the empty field makes that today. The
// tool is closed afterwards, whereas a pick leaves it hidden.
TEST_F(DropDown, DdateWritesTheStartDateWhenTheToolClosesWithoutAPick) {
    open(group("dates", 0, 0, button("_Ddate_d") + "," + listField("field", "")));
    t.play(
        "press _Ddate_d*\nexpect form \"DateTool\" shown\nclose \"DateTool\"\n"
        "expect form \"DateTool\" closed");
    EXPECT_EQ(part("dates", "ListField").text(), formatDate(t.clock().today()));
}

TEST_F(DropDown, DlookHandsBackThePartItsLookupNamesConvertedToItsType) {
    open(group("look", 0, 0, button("_Dlook_x") + "," + ds("") + "," + listField("field", "")));
    const char* idFirst[] = {"7 : Ann: senior", "12 : Fred", "30 : Zoe"};
    const char* detailFirst[] = {"Ann: senior : 7", "Fred : 12", "Zoe : 30"};
    struct Case {
        const char* lookupId;
        bool linesIdFirst;
        const char* pick;
        const char* expected;
    };
    // A line is cut at each ":" and keeps its blanks: "12 : Fred" gives "12 " and " Fred". As type
    // A the part is written as it is; as type S, NIdS turns " 12" into 12. Letter case matters in
    // part: "y" lists the description first, just as N does, and type "s" leaves the field empty,
    // while "id" still hands back the id.
    const Case cases[] = {
        {"YIdA", true, "12 : Fred", "12 "},
        {"YDescA", true, "12 : Fred", " Fred"},
        {"NIdS", false, "Fred : 12", "12"},
        {"NDescA", false, "Fred : 12", "Fred "},
        {"LowerY", false, "Fred : 12", " 12"},
        {"LowerId", true, "12 : Fred", "12 "},
        {"LowerS", true, "12 : Fred", ""},
        // Split at every ":": the description's own ":" makes a third part.
        {"YDescA", true, "7 : Ann: senior", " Ann"},
        {"NDescA", false, "Ann: senior : 7", "Ann"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.lookupId) + " picking " + c.pick);
        part("look", "DS").setValue(Value(c.lookupId));
        // Reset to "old" so that a press that writes nothing cannot pass; LowerS in particular
        // must really write an empty value.
        part("look", "ListField").setValue(Value("old"));
        const char* const* lines = c.linesIdFirst ? idFirst : detailFirst;
        t.play(std::string("press _Dlook_x*\nexpect items List \"") + lines[0] + "\" \"" +
               lines[1] + "\" \"" + lines[2] + "\"\npick \"" + c.pick +
               "\"\nexpect value look.ListField \"" + c.expected + "\"");
    }
    EXPECT_EQ(dialogs(), "");
}

TEST_F(DropDown, DlookConvertsANumberAndAFailedConversionChangesNothing) {
    open(
        group("look", 0, 0, button("_Dlook_x") + "," + ds("RateN") + "," + listField("field", "")));
    // Rate is the id here: the part "2.5 " becomes the number 2.5 and is written without its
    // blank.
    t.play("press _Dlook_x*\npick \"2.5 : Fred\"\nexpect value look.ListField \"2.5\"");
    // The id part of a description-first line is Ann's " senior" here, which is no number.
    part("look", "DS").setValue(Value("NIdS"));
    // The parts are "Ann", " senior " and " 7", and the second is taken as the id. The 2.5 is
    // still the value of the pick before, and the class gives no message.
    t.play("press _Dlook_x*\npick \"Ann: senior : 7\"\nexpect value look.ListField \"2.5\"");
    EXPECT_EQ(dialogs(), "");
}

TEST_F(DropDown, DlookWarnsOfAMissingLookupIdAndLeavesTheValue) {
    open(group("look", 0, 0, button("_Dlook_x") + "," + ds("") + "," + listField("field", "kept")));
    // Also an id longer than the Lookup_id field can hold: not found, rather than a failure.
    for (const std::string id : {"Nosuch", "yidaYIdAyidaYIdAyidaYIdAyidaYIdAyidaYIdAyidaYIdA"}) {
        SCOPED_TRACE(id);
        part("look", "DS").setValue(Value(id));
        t.play(
            "press _Dlook_x*\nexpect dialog stop \"Warning\" \" A Look up could not be found "
            "for " +
            id +
            "\"\nanswer OK\nexpect nodialog\nexpect value look.ListField \"kept\"\n"
            "expect form \"Select an item\" hidden");
    }
}

TEST_F(DropDown, ARightReleaseOnDLDoesNothing) {
    open(group("own", 0, 0, button("_DL_own") + "," + listFieldWithList()));
    // The list form must be closed, not just hidden: the release did not even open it.
    t.play("rightclick _DL_own*\nexpect nodialog\nexpect form \"Select an item\" closed");
    EXPECT_EQ(part("own", "ListField").text(), "old");
}

TEST_F(DropDown, DFieldDropsItsLookupOnARightReleaseAndThenRefusesIt) {
    // The lookup for this field is the row ":QUEN:STAFF.ID", made of the table and column it is
    // bound to. That row says id first and type S, so "12 : Fred" gives "12 " and then 12.
    open(boundField("_DField_f", 0, 0));
    // The field is in no table frame: the edit-mode question comes first.
    t.play("rightclick _DField_f*\n" + kNotInEditMode.expectation() +
           "\nanswer Yes\nexpect form \"Select an item\" shown\n"
           "expect items List \"7 : Ann: senior\" \"12 : Fred\" \"30 : Zoe\"\n"
           "pick \"12 : Fred\"\nexpect value TheField \"12\"\nexpect nodialog");
    EXPECT_EQ(t.desktop().focus(), &object("_DField_f*"));
    // Refused all the same when the question is answered No; nothing is offered.
    object("TheField").setValue(Value("untouched"));
    t.play("rightclick _DField_f*\n" + kNotInEditMode.expectation() +
           "\nanswer No\nexpect nodialog\nexpect form \"Select an item\" hidden\n"
           "expect value TheField \"untouched\"");
    // No open menu means that the host's own Copy and Paste menu was refused too.
    EXPECT_FALSE(t.desktop().openMenu());
}

// A field that names only its column inside a table frame is bound to the frame's table,
// so both look up ":QUEN:STAFF.ID".
TEST_F(DropDown, DFieldLooksUpItsTableAndColumnWhetherBoundByItselfOrThroughItsFrame) {
    const std::string inFrame =
        R"({"type": "tableFrame", "name": "frame", "table": ":Quen:Staff", )" +
        at(0, 1000, 2600, 700) + R"(, "children": [{"type": "record", "name": "TheRecord", )" +
        at(0, 0, 2600, 300) + R"(, "children": [{"type": "field", "name": "_DField_row", )" +
        at(0, 0, 2600, 300) + R"(, "field": "Id", "children": [
            {"type": "text", "name": "TheField", )" +
        at(0, 0, 300, 100) + R"(, "text": "untouched"}]}]}]})";
    open(boundField("_DField_alone", 0, 0) + "," + inFrame);
    for (const char* instance : {"_DField_alone", "_DField_row"}) {
        SCOPED_TRACE(instance);
        // The field's name qualifies TheField, since both fields hold an object of that name.
        t.play(std::string("rightclick ") + instance + "*\n" + kNotInEditMode.expectation() +
               "\nanswer Yes\nexpect items List \"7 : Ann: senior\" \"12 : Fred\" \"30 : Zoe\"\n"
               "pick \"30 : Zoe\"\nexpect value " +
               instance + "*.TheField \"30\"\nexpect nodialog");
    }
}

TEST_F(DropDown, DFLooksUpItsOwnNameAndWarnsWithTheFieldsValueWhenItIsMissing) {
    // DF takes its lookup id from its own name: "_DF_Colour" asks for Colour. The tag's bytes and
    // the 12 are separate literals because a hex escape runs on through following hex digits and
    // would swallow the 1 and the 2.
    open(boundField("_DF_Colour", 0, 0) + "," +
         boundField("_DF_\xC2\xAC"
                    "12",
                    0, 1000));
    // Colour lists the description first and hands back the description, so "Zoe : 30" gives "Zoe
    // " with its blank.
    t.play("rightclick _DF_Colour*\n" + kNotInEditMode.expectation() +
           "\nanswer Yes\nexpect items List \"Ann: senior : 7\" \"Fred : 12\" "
           "\"Zoe : 30\"\npick \"Zoe : 30\"\nexpect value _DF_Colour*.TheField \"Zoe \"");
    // An empty own name (the saved tag 12 follows "_DF_" at once) looks for the empty
    // lookup id, which the table lacks; the warning names the field's value.
    t.play(
        "rightclick _DF_\xC2\xAC"
        "12\n" +
        kNotInEditMode.expectation() +
        "\nanswer Yes\nexpect dialog stop \"Warning\" \" A Look up could not be found for "
        "current\"\nanswer OK\nexpect nodialog\nexpect value _DF_\xC2\xAC"
        "12.TheField "
        "\"untouched\"");
}

}  // namespace
}  // namespace quen::testing
