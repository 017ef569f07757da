// The record and field classes: the record bar that settles over the current record, the
// grid coloured while editing, confirmation switched by a check box, and the dialogs for
// deletes, key violations, edits outside edit mode and other errors.
#include <gtest/gtest.h>

#include "classform/Forwarding.h"
#include "host/core/Constants.h"
#include "host/desktop/Desktop.h"
#include "host/desktop/OpenForm.h"
#include "host/objects/Event.h"
#include "host/tables/TCursor.h"
#include "tests/classform/ClassFormTest.h"
#include "tests/support/Tables.h"

namespace quen::testing {
namespace {

constexpr const char* kFruit = R"({
  "columns": [{"name": "Name", "type": "A10"}, {"name": "Weight", "type": "S"}],
  "key": ["Name"],
  "rows": [["Apple", 150], ["Banana", 120], ["Cherry", 8], ["Damson", 30], ["Elder", 1],
           ["Fig", 50], ["Grape", 5], ["Lemon", 90]]})";

// Two groups. In fr the frame lies at x -2, y 0, its records 3436 wide and 180 high below
// a header of 316, with ten rows for eight records; beneath it the record bar, beside it the check
// box that switches confirmation and one more data instance. In fr2 a frame lies at 30, 30 with a
// header of 377, and no check box.
constexpr const char* kRecords = R"(
  {"type": "box", "name": "fr", "x": 150, "y": 150, "w": 4200, "h": 3000, "children": [
    {"type": "box", "name": "RecordBar", "x": 0, "y": 0, "w": 100, "h": 100, "color": "yellow"},
    {"type": "tableFrame", "name": "_LT_frame", "table": "Fruit", "x": -2, "y": 0, "w": 3436,
     "h": 2116, "grid": [0, 0, 255], "children": [
      {"type": "header", "x": 0, "y": 0, "w": 3436, "h": 316},
      {"type": "record", "name": "TheRecord", "x": 0, "y": 316, "w": 3436, "h": 180, "children": [
        {"type": "field", "name": "a", "field": "Name", "x": 100, "y": 0, "w": 1000, "h": 165},
        {"type": "field", "name": "w", "field": "Weight", "x": 1200, "y": 0, "w": 800, "h": 165}]}]},
    {"type": "field", "name": "_BConfirm_c", "display": "checkbox", "value": "N",
     "x": 0, "y": 2300, "w": 1500, "h": 300},
    {"type": "field", "name": "_Bfield_x", "x": 2000, "y": 2300, "w": 900, "h": 300}]},
  {"type": "box", "name": "fr2", "x": 4500, "y": 150, "w": 3000, "h": 1500, "children": [
    {"type": "box", "name": "RecordBar", "x": 0, "y": 0, "w": 100, "h": 100, "color": "cyan"},
    {"type": "tableFrame", "name": "_LT_far", "table": "Fruit", "x": 30, "y": 30, "w": 2699,
     "h": 1100, "children": [
      {"type": "header", "x": 0, "y": 0, "w": 2699, "h": 377},
      {"type": "record", "name": "TheRecord", "x": 0, "y": 377, "w": 2699, "h": 180, "children": [
        {"type": "field", "name": "b", "field": "Name", "x": 100, "y": 0, "w": 1000, "h": 165}]}]}]})";

class Records : public ClassFormTest {
  protected:
    void SetUp() override {
        writeTable(t.dir(), "Fruit", kFruit);
        t.writeDesign("Records", userDesign("Records", kRecords, false));
        t.desktop().addModule({"Records", false, [this](OpenForm& form) {
                                   Object& frame = *form.root().find("_LT_frame");
                                   frame.bind("timer", [this](Call&) {
                                       log_.push_back("timer");
                                       return Value();
                                   });
                                   frame.bind("mouseRightUp", [this](Call& call) {
                                       log_.push_back("right release " +
                                                      std::to_string(call.event(0).errorCode()));
                                       return Value();
                                   });
                                   installForwarding(form);
                               }});
        t.play("open Records\npress fr._LT_frame*.TheRecord.a");
    }
    std::size_t fruitCount() {
        TCursor c;
        c.open(t.desktop(), "Fruit");
        return c.recordCount();
    }
    // The stored confirmation flag of an instance: "unset", "true" or "false".
    std::string confirmFlag(const std::string& instance) {
        Value v("unset");
        registry().gv(object(instance), "CDel", v);
        return v.kind() == ValueKind::Logical ? (v.asLogical() ? "true" : "false") : v.asString();
    }
};

TEST_F(Records, TheBarSettlesOverTheCurrentRecord350msAfterItArrives) {
    t.play(
        "key Down\nkey Up\nexpect hidden fr.RecordBar\nwait 349\nexpect hidden fr.RecordBar\n"
        "wait 1\nexpect visible fr.RecordBar\nexpect at fr.RecordBar 68 316 3296 180");
    t.play(
        "press fr2._LT_far*.TheRecord.b\nkey Down\nkey Up\nwait 350\n"
        "expect visible fr2.RecordBar\nexpect at fr2.RecordBar 100 407 2559 180");
}

// Opening the form is no record arrival: LT has no open handler, so the bar stands where the
// design put it, shown, until the first record arrives; 350 ms after that it settles.
TEST_F(Records, TheBarStandsWhereTheDesignPutItUntilARecordArrives) {
    TestDesktop fresh{/*shipped=*/true};
    writeTable(fresh.dir(), "Fruit", kFruit);
    fresh.writeDesign("Records", userDesign("Records", kRecords, false));
    fresh.desktop().addModule({"Records", false, [](OpenForm& form) { installForwarding(form); }});
    fresh.desktop().setTrace(true);
    fresh.play(
        "open Records\n"
        "expect visible fr.RecordBar\nexpect at fr.RecordBar 0 0 100 100\n"
        "expect visible fr2.RecordBar\nexpect at fr2.RecordBar 0 0 100 100\n"
        "wait 1000\nexpect at fr.RecordBar 0 0 100 100\n"
        "press fr._LT_frame*.TheRecord.a\nkey Down\nexpect hidden fr.RecordBar\n"
        "wait 350\nexpect visible fr.RecordBar\nexpect at fr.RecordBar 68 496 3296 180");
    for (const std::string& line : fresh.desktop().transcript().lines())
        EXPECT_EQ(line.find("OInit on receiver from Corvane.Page.Blank.Bfield.LT found"),
                  std::string::npos)
            << line;
}

TEST_F(Records, ArrivalsFasterThanTheDelayPlaceTheBarOnceOverTheLastRecord) {
    t.play(
        "key Down\nwait 100\nkey Down\nwait 100\nkey Down\nwait 100\nkey Down\nwait 100\n"
        "key Down\nexpect hidden fr.RecordBar\nwait 349\nexpect hidden fr.RecordBar\n"
        "wait 1\nexpect visible fr.RecordBar\nexpect at fr.RecordBar 68 1216 3296 180\n"
        "expect value a* \"Fig\"\nwait 2000");
    EXPECT_EQ(takeLog(), std::vector<std::string>{"timer"});
}

TEST_F(Records, TheGridTakesTheBarsColourWhileARecordIsEdited) {
    t.play(
        "expect grid fr._LT_frame* 0 0 255\nkey F9\nexpect grid fr._LT_frame* 255 255 0\n"
        "key F9\nexpect grid fr._LT_frame* 0 0 0");
}

TEST_F(Records, TheCheckBoxSwitchesConfirmationForItsGroupOnly) {
    EXPECT_EQ(confirmFlag("_LT_frame*"), "unset");
    t.play("press _BConfirm_c*\nexpect value _BConfirm_c* \"Y\"");
    EXPECT_EQ(confirmFlag("_LT_frame*"), "true");
    EXPECT_EQ(confirmFlag("_Bfield_x*"), "true");
    EXPECT_EQ(confirmFlag("_LT_far*"), "unset");
    t.play("press _BConfirm_c*\nexpect value _BConfirm_c* \"N\"");
    EXPECT_EQ(confirmFlag("_LT_frame*"), "false");
    EXPECT_EQ(confirmFlag("_Bfield_x*"), "false");
}

TEST_F(Records, ABlankCheckBoxSwitchesConfirmationOn) {
    object("_BConfirm_c").setValue(Value(""));
    t.desktop().raise(
        *std::make_unique<Event>(EventKind::NewValue, object("_BConfirm_c").shared_from_this()));
    EXPECT_EQ(confirmFlag("_LT_frame*"), "true");
}

TEST_F(Records, DeletesAreAskedOnlyWhileConfirmationIsOnAndKeptOnAnyAnswerButYes) {
    t.play("key F9\nkey CtrlDelete\nexpect nodialog");  // no broadcast has reached the frame
    EXPECT_EQ(fruitCount(), 7u);
    t.play("press _BConfirm_c*\npress fr._LT_frame*.TheRecord.a\nkey CtrlDelete\n" +
           kCheckDel.expectation() + "\nanswer No");
    EXPECT_EQ(fruitCount(), 7u);
    t.play("key CtrlDelete\n" + kCheckDel.expectation() + "\nanswer Yes");
    EXPECT_EQ(fruitCount(), 6u);
    t.play(
        "press _BConfirm_c*\npress fr._LT_frame*.TheRecord.a\nkey CtrlDelete\n"
        "expect nodialog");
    EXPECT_EQ(fruitCount(), 5u);
}

TEST_F(Records, ADeleteSentToTheFrameItselfIsAskedOnce) {
    // The frame hands its own action on, and the page must not hand it on a second time.
    t.play("press _BConfirm_c*\npress fr._LT_frame*.TheRecord.a\nkey F9");
    Script answers(kCheckDel.expectation() + "\nanswer No", "answers");
    t.desktop().setInput(&answers);
    int code = 0;
    EXPECT_NO_THROW(code = t.desktop().action(object("_LT_frame*"), DataDeleteRecord));
    t.desktop().setInput(nullptr);
    EXPECT_EQ(code, UserError + 1);
    EXPECT_EQ(fruitCount(), 8u);
}

TEST_F(Records, AKeyViolationIsUndoneOnYes) {
    t.play("key F9\nkey Down\ntype \"Apple\"\nkey F9\n" + kKeyViol.expectation() +
           "\nanswer No\nexpect value a* \"Apple\"");
    t.play("key F9\n" + kKeyViol.expectation() + "\nanswer Yes\nexpect value a* \"Banana\"");
}

TEST_F(Records, AnEditOutsideEditModeStartsEditModeOnYes) {
    t.play("type \"Kiwi\"\n" + kNotInEditMode.expectation() +
           "\nanswer No\nexpect grid fr._LT_frame* 0 0 255");
    EXPECT_FALSE(object("_LT_frame*").isEdit());
    t.play("type \"Kiwi\"\n" + kNotInEditMode.expectation() +
           "\nanswer Yes\nexpect grid fr._LT_frame* 255 255 0");
    EXPECT_TRUE(object("_LT_frame*").isEdit());
}

TEST_F(Records, OtherErrorsShowTheMessageTablesDialogOrNothing) {
    t.play(
        "key F9\npress fr._LT_frame*.TheRecord.w\ntype \"heavy\"\nkey F9\n"
        "expect dialog stop \"Value not accepted\" \"The value does not fit the field: check "
        "its type and length.\"\nanswer OK");
    ErrorEvent unknown(object("_LT_frame*").shared_from_this(), 1234, "no such error");
    t.desktop().raise(unknown);
    EXPECT_EQ(t.transcript().find("dialog", t.transcript().find("answer OK")), std::string::npos);
}

TEST_F(Records, RightButtonReleasesOnDataInstancesAreRefused) {
    t.play("rightclick _Bfield_x*");  // a menu would leave the script waiting
    // Below the last of the eight records the frame itself is hit.
    Point p = object("_LT_frame*").screenOrigin();
    for (InputKind k : {InputKind::RightDown, InputKind::RightUp})
        t.desktop().handle({InputKind::Move, Point{p.x + 1500, p.y + 316 + 8 * 180 + 90}, "", 0}),
            t.desktop().handle({k, {}, "", 0});
    EXPECT_EQ(takeLog(),
              std::vector<std::string>{"right release " + std::to_string(UserError + 1)});
}

}  // namespace
}  // namespace quen::testing
