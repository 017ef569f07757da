// The root class Blank, its shared dialog methods, and Toggle and TH under it.
#include <gtest/gtest.h>

#include "classform/Forwarding.h"
#include "host/core/Constants.h"
#include "host/desktop/Desktop.h"
#include "host/desktop/Form.h"
#include "host/desktop/OpenForm.h"
#include "host/objects/Event.h"
#include "tests/classform/ClassFormTest.h"
#include "tests/support/Tables.h"

namespace quen::testing {
namespace {

constexpr const char* kFruit = R"({
  "columns": [{"name": "Name", "type": "A10"}, {"name": "Weight", "type": "S"}],
  "key": ["Name"], "rows": [["Apple", 150], ["Plum", 40]]})";

// The three buttons at the end carry the names of the methods they call, because install uses one
// string both to find the button and to make the call. The box away lies apart from the other
// objects, so a script can move there to take the pointer off whatever it was over. holder starts
// as "Q", a value that is neither Y nor N, and nofield gives its button a container that is not a
// field.
constexpr const char* kRoots = R"(
  {"type": "field", "name": "plain", "x": 0, "y": 0, "w": 900, "h": 300},
  {"type": "field", "name": "_Blank_f", "x": 1000, "y": 0, "w": 900, "h": 300},
  {"type": "field", "name": "holder", "value": "Q", "x": 0, "y": 600, "w": 1500, "h": 400,
   "children": [{"type": "button", "name": "_Toggle_t", "x": 30, "y": 30, "w": 600, "h": 300}]},
  {"type": "box", "name": "nofield", "x": 2000, "y": 600, "w": 1500, "h": 400,
   "children": [{"type": "button", "name": "_Toggle_u", "x": 30, "y": 30, "w": 600, "h": 300}]},
  {"type": "box", "name": "_TH_h", "x": 0, "y": 1200, "w": 1500, "h": 900,
   "children": [{"type": "box", "name": "HideBox", "x": 30, "y": 30, "w": 600, "h": 300}]},
  {"type": "box", "name": "_TH_n", "x": 2000, "y": 1200, "w": 1500, "h": 900},
  {"type": "box", "name": "away", "x": 6000, "y": 4000, "w": 900, "h": 900},
  {"type": "tableFrame", "name": "frame", "table": "Fruit", "x": 0, "y": 2400, "w": 3000, "h": 700,
   "children": [{"type": "record", "name": "TheRecord", "x": 0, "y": 0, "w": 3000, "h": 180,
     "children": [{"type": "field", "name": "fruit", "field": "Name", "x": 0, "y": 0, "w": 1000, "h": 165}]}]},
  {"type": "button", "name": "WarnNotEdit", "x": 4000, "y": 0, "w": 900, "h": 300},
  {"type": "button", "name": "WarnKeyViol", "x": 4000, "y": 400, "w": 900, "h": 300},
  {"type": "button", "name": "CheckDeleteRec", "x": 4000, "y": 800, "w": 900, "h": 300},
  {"type": "text", "name": "result", "x": 4000, "y": 1200, "w": 900, "h": 300})";

class RootClass : public ClassFormTest {
  protected:
    // The open comes last, once the table that the frame names, the design and the module that
    // binds the handlers are all in place.
    void SetUp() override {
        writeTable(t.dir(), "Fruit", kFruit);
        t.writeDesign("Roots", userDesign("Roots", kRoots, false));
        t.desktop().addModule({"Roots", false, [this](OpenForm& form) { install(form); }});
        t.play("open Roots");
    }

    // Each dialog button calls the root's method of its name on the frame, as a class
    // method would, and shows what it returned.
    void install(OpenForm& form) {
        // The lambda copies the pointer method, not the loop variable, and the pointer refers to a
        // string literal, so it is still good when the button is pressed long after the loop has
        // ended.
        for (const char* method : {"WarnNotEdit", "WarnKeyViol", "CheckDeleteRec"})
            form.root().find(method)->bind("pushButton", [method](Call& call) {
                // The method is called on the object Blank of the form Corvane, while the frame it
                // is to act on travels as the first argument. Blank itself goes along as the
                // second.
                Form corvaneForm;
                corvaneForm.attach(call.desktop(), "Corvane");
                UIObject blank;
                blank.attach(corvaneForm.get(), "Blank");
                UIObject frame(*call.form().root().find("frame"));
                Value r = blank.call(method, {frame, blank});
                // The returned logical becomes text in result, which is how the scripts can check
                // it with "expect value".
                call.form().root().find("result")->setValue(
                    Value(r.asLogical() ? "True" : "False"));
                return Value();
            });
        // This handler sees the actions that the dialog methods send to the frame. It notes the id
        // before it decides on a refusal, so a refused action is in sent as well.
        form.root().find("frame")->bind("action", [this](Call& call) {
            Event& e = call.event(0);
            // An action whose target is some other object, such as one inside the frame, is let
            // through without being noted, so sent holds just what was addressed to the frame
            // itself.
            if (&e.target() != &call.self()) return Value();
            sent.push_back(e.id());
            // The error code makes the host drop the action: with refuse set to DataBeginEdit the
            // frame stays out of edit mode.
            if (e.id() == refuse) e.setErrorCode(UserError + 1);
            return Value();
        });
        installForwarding(form);
    }

    // Ids in order of arrival. Nothing empties it during a test, so later checks in a test also
    // count what earlier presses sent.
    std::vector<int> sent;
    // The one action id to turn down. A test sets it before it presses a button; the tests that
    // leave it at 0 want their actions carried out.
    int refuse = 0;
};

TEST_F(RootClass, ABlankInstanceOnlyRefusesRightButtonReleases) {
    // The plain field shows the host's menu; the instance's release is refused (a menu
    // would leave the script waiting).
    t.play("rightclick plain\nexpect menu \"Copy\" \"Paste\"\ndismiss");
    // The other mouse events run over the instance too, and none of them may bring up a dialog.
    t.play("rightclick _Blank_f\npress _Blank_f\ndoubleclick _Blank_f\nmove away\nexpect nodialog");
    EXPECT_FALSE(transcriptHas("failure"));
}

TEST_F(RootClass, AToggleKeepsYInItsFieldAndOnlyNStaysN) {
    // The design gave holder "Q" and no button has been pressed yet, so the change to "Y" has
    // already happened by the time the form is open.
    t.play("expect value holder \"Y\"");
    // A press does not flip the value: "N" stays "N" and "Y" stays "Y". Everything else tried
    // here, the empty text included, becomes "Y".
    struct Case {
        const char* before;
        const char* after;
    } cases[] = {{"N", "N"}, {"Y", "Y"}, {"X", "Y"}, {"", "Y"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before);
        // The value is written anew for each case, so no case depends on what the press before it
        // left behind.
        object("holder").setValue(Value(c.before));
        t.play("press _Toggle_t");
        EXPECT_EQ(object("holder").text(), c.after);
    }
    // Outside a field there is nothing to hold the value: nothing happens, nothing is shown.
    t.play("press _Toggle_u\nexpect nodialog");
    EXPECT_EQ(object("nofield").text(), "");
    EXPECT_FALSE(transcriptHas("failure"));
}

// HideBox is a child of the hover box, so moving onto it takes the pointer from the parent to the
// child. The box must stay visible across that step and go away once the pointer is outside both.
TEST_F(RootClass, AHoverBoxShowsItsHideBoxWhileThePointerIsOverIt) {
    t.play(
        "expect hidden HideBox\nmove _TH_h\nexpect visible HideBox\n"
        "move HideBox\nexpect visible HideBox\nmove away\nexpect hidden HideBox");
    // This hover box has no HideBox inside, so entering and leaving it must pass without a dialog
    // or a failure.
    t.play("move _TH_n\nmove away\nexpect nodialog");
    EXPECT_FALSE(transcriptHas("failure"));
}

// The three presses build on one another. The No leaves the frame out of edit mode, so the second
// press asks again; its Yes starts edit mode, which the third press then finds.
TEST_F(RootClass, WarnNotEditAsksOnlyOutsideEditModeAndStartsItOnYes) {
    t.play("press WarnNotEdit\n" + kNotInEditMode.expectation() +
           "\nanswer No\nexpect value result \"False\"");
    EXPECT_TRUE(sent.empty());
    t.play("press WarnNotEdit\n" + kNotInEditMode.expectation() +
           "\nanswer Yes\nexpect value result \"True\"");
    EXPECT_EQ(sent, std::vector<int>{DataBeginEdit});
    EXPECT_TRUE(object("frame").isEdit());
    // Already in edit mode: no question.
    t.play("press WarnNotEdit\nexpect nodialog\nexpect value result \"True\"");
    // Still the one id from the second press: a frame already in edit mode is not sent
    // DataBeginEdit again.
    EXPECT_EQ(sent.size(), 1u);
}

// The result reports the answer and not the mode that follows from it, so a caller that gets True
// may still have a frame that is not in edit mode.
TEST_F(RootClass, WarnNotEditAnsweredYesIsTrueEvenWhenEditModeIsRefused) {
    refuse = DataBeginEdit;
    t.play("press WarnNotEdit\n" + kNotInEditMode.expectation() +
           "\nanswer Yes\nexpect value result \"True\"");
    EXPECT_EQ(sent, std::vector<int>{DataBeginEdit});
    EXPECT_FALSE(object("frame").isEdit());
}

// The vectors are compared whole, so the Yes must send exactly one action and the No before it
// none.
TEST_F(RootClass, WarnKeyViolCancelsTheRecordOnYesOnly) {
    t.play("press WarnKeyViol\n" + kKeyViol.expectation() +
           "\nanswer No\nexpect value result \"False\"");
    EXPECT_TRUE(sent.empty());
    t.play("press WarnKeyViol\n" + kKeyViol.expectation() +
           "\nanswer Yes\nexpect value result \"True\"");
    EXPECT_EQ(sent, std::vector<int>{DataCancelRecord});
}

// The Yes comes back as a result and no action goes to the frame, so deleting the record is left
// to the caller. One check at the end covers both answers, since sent is not emptied between them.
TEST_F(RootClass, CheckDeleteRecIsTrueOnYesAndSendsNothing) {
    t.play("press CheckDeleteRec\n" + kCheckDel.expectation() +
           "\nanswer Yes\nexpect value result \"True\"");
    t.play("press CheckDeleteRec\n" + kCheckDel.expectation() +
           "\nanswer No\nexpect value result \"False\"");
    EXPECT_TRUE(sent.empty());
}

}  // namespace
}  // namespace quen::testing
