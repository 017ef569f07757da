// Modal waits, timers on the manual clock, dialogs and their answers.
#include <gtest/gtest.h>

#include "host/desktop/Desktop.h"
#include "host/desktop/Form.h"
#include "host/desktop/OpenForm.h"
#include "host/objects/Event.h"
#include "host/objects/Object.h"
#include "tests/support/TestDesktop.h"

namespace quen {
namespace {

using testing::TestDesktop;

constexpr const char* kCaller = R"({"title": "Caller", "page": {"w": 3000, "h": 2000, "children": [
    {"type": "button", "name": "Start", "x": 100, "y": 100, "w": 900, "h": 400, "text": "Start"},
    {"type": "text", "name": "result", "x": 100, "y": 600, "w": 2000, "h": 300}]}})";
constexpr const char* kPicker = R"({"title": "Picker", "window": {"x": 4000, "y": 0},
    "page": {"w": 3000, "h": 2000, "children": [
    {"type": "button", "name": "Choose", "x": 100, "y": 100, "w": 900, "h": 400, "text": "Choose"},
    {"type": "button", "name": "Quit", "x": 1100, "y": 100, "w": 900, "h": 400, "text": "Quit"},
    {"type": "box", "name": "ticker", "x": 100, "y": 600, "w": 300, "h": 300}]}})";

// Start in the caller opens the picker and waits on it from inside its own method. The picker ends
// that wait in one of two ways: Choose hands back a value, Quit closes the form without one. The
// caller's result text shows which one happened.
class Loop : public ::testing::Test {
  protected:
    // Both designs and both modules are registered before a test opens anything, so a form that
    // opens later finds its design and gets its methods bound.
    void SetUp() override {
        t.writeDesign("Caller", kCaller);
        t.writeDesign("Picker", kPicker);
        t.desktop().addModule(
            {"Caller", false, [](OpenForm& form) {
                 form.root().find("Start")->bind("pushButton", [](Call& call) {
                     Form picker;
                     picker.open(call.desktop(), "Picker");
                     // The reference is taken before the wait and used after it, so the caller
                     // form has to stay open while the picker is up.
                     Object& result = *call.form().root().find("result");
                     try {
                         // wait() does not return until the picker has handed back a value, and
                         // the rest of this method runs only then.
                         result.setValue(Value("got " + picker.wait().asString()));
                     } catch (const Failure& f) {
                         // A form that closes without a value makes wait() throw. Writing the
                         // message into the result lets a test read it after the method has ended.
                         result.setValue(Value(std::string("failed: ") + f.what()));
                     }
                     return Value();
                 });
             }});
        t.desktop().addModule({"Picker", false, [](OpenForm& form) {
                                   form.root().find("Choose")->bind("pushButton", [](Call& call) {
                                       Form self;
                                       // The new Form stands for no form until attach ties it to
                                       // the one whose method is running, so this must come before
                                       // formReturn; the same goes for close in the method below.
                                       self.attach(call);
                                       self.formReturn(Value("chosen"));
                                       return Value();
                                   });
                                   form.root().find("Quit")->bind("pushButton", [](Call& call) {
                                       Form self;
                                       self.attach(call);
                                       self.close();
                                       return Value();
                                   });
                               }});
    }
    TestDesktop t;
};

TEST_F(Loop, WaitReturnsTheValueTheFormHandsBack) {
    // Start's method is still waiting when the picker is checked and Choose is pressed: the wait
    // itself goes on taking commands from the script. The last check runs once the value has
    // arrived and the caller's method has filled the result.
    t.play(
        "open Caller\npress Start\nexpect form \"Picker\" shown\npress Choose\n"
        "expect value result \"got chosen\"");
}

TEST_F(Loop, WaitFailsWhenTheFormClosesInstead) {
    t.play("open Caller\npress Start\npress Quit\nexpect form \"Picker\" closed");
    EXPECT_EQ(t.desktop().findForm("Caller")->root().find("result")->text(),
              "failed: the form \"Picker\" closed while a method waited on it");
}

TEST_F(Loop, AScriptThatEndsWhileTheHostWaitsSaysWhatWasAwaited) {
    // The script has no command left that could end the wait, so the run must fail instead of
    // hanging.
    std::string error = t.playFailing("open Caller\npress Start\n");
    EXPECT_NE(error.find("scenario:2:"), std::string::npos) << error;
    EXPECT_NE(error.find("a value from the form \"Picker\""), std::string::npos) << error;
}

TEST_F(Loop, RepeatingAndOneShotTimersFireOnTheManualClock) {
    t.play("open Picker");
    OpenForm& form = *t.desktop().findForm("Picker");
    Object& ticker = *form.root().find("ticker");
    Object& quit = *form.root().find("Quit");
    int ticks = 0, shots = 0;
    // The counters are raised only by the timer methods, so they tell exactly how often each timer
    // fired. The two timers sit on different objects, since an object holds one at a time.
    ticker.bind("timer", [&](Call&) { return Value(++ticks); });
    quit.bind("timer", [&](Call&) { return Value(++shots); });
    // The third argument says whether the timer repeats: ticker fires every 200, quit once at 350.
    t.desktop().setTimer(ticker, 200, true);
    t.desktop().setTimer(quit, 350, false);
    // One short of the interval must not fire; the single step after it reaches 200 exactly and
    // must.
    t.play("wait 199");
    EXPECT_EQ(ticks, 0);
    t.play("wait 1");
    EXPECT_EQ(ticks, 1);
    // The clock is now at 800, so ticker has fired at 200, 400, 600 and 800 and the one-shot timer
    // once at 350. One long wait has to raise every firing that falls inside it, not just one.
    t.play("wait 600");
    EXPECT_EQ(ticks, 4);
    EXPECT_EQ(shots, 1);
    t.desktop().killTimer(ticker);
    // Both counts stay as they are: ticker was stopped, and the one-shot timer does not start
    // itself again.
    t.play("wait 1000");
    EXPECT_EQ(ticks, 4);
    EXPECT_EQ(shots, 1);
    // Restarting a timer replaces the pending one: one object, one timer.
    t.desktop().setTimer(quit, 350, false);
    t.play("wait 100");
    // The first start, at 1800, was due at 2150. This one, at 1900, moves that to 2250. After the
    // wait of 300 the clock is at 2200, past the old time, and there is still no second shot; the
    // last 50 bring it.
    t.desktop().setTimer(quit, 350, false);
    t.play("wait 300");
    EXPECT_EQ(shots, 1);
    t.play("wait 50");
    EXPECT_EQ(shots, 2);
}

TEST(Dialogs, EachKindReturnsThePressedCaption) {
    struct Case {
        DialogKind kind;
        const char* answer;
        // What the call hands back to the method. Kinds that offer a choice return the caption
        // that was pressed, while Stop and Info return an empty string for their OK.
        const char* result;
    } cases[] = {
        {DialogKind::Question, "Yes", "Yes"},
        {DialogKind::Question, "No", "No"},
        {DialogKind::YesNoCancel, "Cancel", "Cancel"},
        {DialogKind::RetryCancel, "Retry", "Retry"},
        {DialogKind::AbortRetryIgnore, "Ignore", "Ignore"},
        {DialogKind::Stop, "OK", ""},
        {DialogKind::Info, "OK", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        TestDesktop t;
        t.writeDesign("Asker", R"({"title": "Asker", "page": {"w": 2000, "h": 1000, "children": [
            {"type": "button", "name": "Ask", "x": 0, "y": 0, "w": 900, "h": 400}]}})");
        // The start value differs from the empty string, so the Stop and Info rows cannot pass
        // without the method having run to its end.
        std::string result = "unset";
        t.desktop().addModule({"Asker", false, [&](OpenForm& form) {
                                   form.root().find("Ask")->bind("pushButton", [&](Call& call) {
                                       // The call holds the method until the script answers, so
                                       // result is set only after that.
                                       result = call.desktop().dialog(c.kind, "T", "text");
                                       return Value();
                                   });
                               }});
        // The dialog is checked while the method is still held in the call. After the answer the
        // script checks that it is gone, and only then is the result compared.
        t.play(std::string("open Asker\npress Ask\nexpect dialog ") + dialogKindName(c.kind) +
               " \"T\" \"text\"\nanswer " + c.answer + "\nexpect nodialog");
        EXPECT_EQ(result, c.result);
    }
}

TEST(Dialogs, AButtonTheDialogLacksIsAClearScriptError) {
    TestDesktop t;
    t.writeDesign("Asker", R"({"title": "Asker", "page": {"w": 2000, "h": 1000, "children": [
        {"type": "button", "name": "Ask", "x": 0, "y": 0, "w": 900, "h": 400}]}})");
    t.desktop().addModule({"Asker", false, [](OpenForm& form) {
                               form.root().find("Ask")->bind("pushButton", [](Call& call) {
                                   call.desktop().dialog(DialogKind::Question, "T", "text");
                                   return Value();
                               });
                           }});
    std::string error = t.playFailing("open Asker\npress Ask\nanswer Maybe\n");
    EXPECT_NE(error.find("scenario:3:"), std::string::npos) << error;
    // The message names the buttons that do exist, in their order, so the script can be corrected
    // from the error alone.
    EXPECT_NE(error.find("has no button \"Maybe\"; its buttons are \"Yes\" \"No\""),
              std::string::npos)
        << error;
}

TEST(Dialogs, ViewEditsTheTextInPlace) {
    TestDesktop t;
    t.writeDesign("Editor", R"({"title": "Editor", "page": {"w": 2000, "h": 1000, "children": [
        {"type": "button", "name": "Edit", "x": 0, "y": 0, "w": 900, "h": 400}]}})");
    std::string text = "before";
    // This starts as false, so the true expected below can only come from view().
    bool ok = false;
    t.desktop().addModule({"Editor", false, [&](OpenForm& form) {
                               form.root().find("Edit")->bind("pushButton", [&](Call& call) {
                                   // text is both the starting content and the place for the
                                   // result: the call changes the caller's string and reports
                                   // through its own result whether the edit was accepted.
                                   ok = call.desktop().view("Please enter", text);
                                   return Value();
                               });
                           }});
    // The edit command puts in the new text and also accepts it, so no answer command follows to
    // end the dialog.
    t.play(
        "open Editor\npress Edit\nexpect dialog view \"Please enter\" \"before\"\nedit \"after\"");
    EXPECT_TRUE(ok);
    EXPECT_EQ(text, "after");
}

// A person opens forms by module name and closes them by title; a form that will not open
// says why on the status line, and the status line empties with the last form.
TEST_F(Loop, OpenAndCloseInputsFromThePerson) {
    struct Step {
        Input input;
        std::vector<std::string> titles;  // the open forms afterwards, bottom to top
        // An empty string means the status line must be empty; other values need only be the
        // beginning of it, so the rest of the message is left open.
        std::string status;
    };
    // The steps share one desktop, so each builds on the one before. The message from the failed
    // open stays through a successful open, a move and the closing of one form, and goes only when
    // the last form closes. Moving a form does not change the order of the forms.
    const std::vector<Step> steps = {
        {{InputKind::Open, {}, "Picker"}, {"Picker"}, ""},
        {{InputKind::Open, {}, "Nowhere"}, {"Picker"}, "Cannot open \"Nowhere\": there is no form"},
        {{InputKind::Open, {}, "Caller"}, {"Picker", "Caller"}, "Cannot open"},
        {{InputKind::Place, Point{4500, 600}, "Picker"}, {"Picker", "Caller"}, "Cannot open"},
        {{InputKind::Close, {}, "Picker"}, {"Caller"}, "Cannot open"},
        {{InputKind::Close, {}, "Caller"}, {}, ""},
        {{InputKind::Open, {}, "Caller"}, {"Caller"}, ""},
    };
    for (const auto& step : steps) {
        t.desktop().handle(step.input);
        std::vector<std::string> titles;
        for (const auto& f : t.desktop().forms()) titles.push_back(f->title());
        EXPECT_EQ(titles, step.titles) << step.input.text;
        const std::string& status = t.desktop().status();
        // Every string starts with the empty one, so an expected empty status needs an exact
        // comparison to mean anything.
        if (step.status.empty())
            EXPECT_EQ(status, "") << step.input.text;
        else
            EXPECT_TRUE(status.starts_with(step.status)) << step.input.text << ": " << status;
        // A Place input must carry a point, which is read here without a check; the window's
        // corner has to land on it exactly.
        if (step.input.kind == InputKind::Place) {
            const Rect& r = t.desktop().findForm(step.input.text)->window();
            EXPECT_EQ((Point{r.x, r.y}), *step.input.point);
        }
    }
}

}  // namespace
}  // namespace quen
