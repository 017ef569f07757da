// The demonstration form's buttons at work: picture buttons, the chain of closing buttons,
// the two variable buttons with tags of their own, and what the form keeps when it is
// opened again while the class form stays open.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "host/desktop/Desktop.h"
#include "host/desktop/OpenForm.h"
#include "host/objects/Object.h"
#include "tests/support/TestDesktop.h"

namespace quen {
namespace {

using testing::TestDesktop;

class DemoButtons : public ::testing::Test {
  protected:
    void SetUp() override { t.play("open Pravel\n"); }

    // The transcript lines written while script plays.
    std::vector<std::string> linesOf(const std::string& script, bool trace = false) {
        const auto& lines = t.desktop().transcript().lines();
        std::size_t from = lines.size();
        t.desktop().setTrace(trace);
        t.play(script);
        t.desktop().setTrace(false);
        return {lines.begin() + static_cast<long>(from), lines.end()};
    }

    // The first line that begins with start once its indent is taken off; -1 when none.
    static long indexOf(const std::vector<std::string>& lines, const std::string& start) {
        auto it = std::find_if(lines.begin(), lines.end(), [&](const std::string& l) {
            std::size_t text = l.find_first_not_of(' ');
            return text != std::string::npos && l.compare(text, start.size(), start) == 0;
        });
        return it == lines.end() ? -1 : it - lines.begin();
    }

    long opened(const std::string& title) const {
        const auto& lines = const_cast<TestDesktop&>(t).desktop().transcript().lines();
        return std::count(lines.begin(), lines.end(), "form \"" + title + "\" opened");
    }

    TestDesktop t{/*shipped=*/true};
};

TEST_F(DemoButtons, OpeningTheFormOpensTheClassFormAndKeepsTheSavedTags) {
    t.play(
        "expect form \"quenexample\" shown\n"
        "expect form \"Corvane\" open\n"
        "expect name Box1.fred1._BLatch* \"_BLatch_myclose¬67\"\n"
        "expect name mybox._LT_* \"_LT_2\"\n"
        "expect visible Box1.fred1.btnup\n"
        "expect visible Box1.fred1.btnDown\n");
    EXPECT_EQ(opened("Corvane"), 1);
}

// The latch: the first press shows the pressed face and fires nothing; the second raises
// it and fires one push, which the class handles before the form's own dialog.
TEST_F(DemoButtons, TheLatchFiresTheClassPushAndThenTheFormsOwnAtEverySecondPress) {
    auto first = linesOf(
        "press Box1.fred1._BLatch*\n"
        "expect hidden Box1.fred1.btnup\n"
        "expect visible Box1.fred1.btnDown\n"
        "expect nodialog\n",
        /*trace=*/true);
    EXPECT_EQ(indexOf(first, "event pushButton"), -1);

    auto second = linesOf(
        "press Box1.fred1._BLatch*\n"
        "expect dialog stop \"This is the\" \"button on the form responding\"\n"
        "expect visible Box1.fred1.btnup\n"
        "answer OK\n"
        "expect nodialog\n",
        /*trace=*/true);
    long classPush =
        indexOf(second, "OPushButton on receiver from Corvane.Page.Blank.BLatch found");
    long ownPush = indexOf(second, "pushButton on _MyForm_.Page.Box1.fred1._BLatch_myclose¬67");
    long dialog = indexOf(second, "dialog stop \"This is the\"");
    ASSERT_GE(classPush, 0);
    EXPECT_LT(classPush, ownPush);
    EXPECT_LT(ownPush, dialog);

    t.play(
        "press Box1.fred1._BLatch*\n"
        "expect hidden Box1.fred1.btnup\n"
        "expect nodialog\n");
}

TEST_F(DemoButtons, TheShadowButtonLooksPressedWhileHeldAndAnswersOnTheFormAfterItsClass) {
    // The shadow button's outer box is unnamed: reach its faces through the host's name for it.
    const Object* instance = t.desktop().findForm("quenexample")->root().find("_Bshadow_1¬66");
    ASSERT_NE(instance, nullptr);
    const std::string fred1 = instance->container()->container()->name() + ".fred1";
    const std::string button = fred1 + "._Bshadow*";
    const std::string away = "pointer 9000 8500\n";  // outside every shown form
    t.play("down " + button + "\nexpect hidden " + fred1 + ".btnup\n");
    // Out and back in with the button held, then a release over it: one push.
    auto lines = linesOf(
        away + "expect visible " + fred1 + ".btnup\n" +  //
            "move " + button + "\nexpect hidden " + fred1 + ".btnup\n" + "up " + button + "\n" +
            "expect dialog stop \"This is the\" \"button on the form responding\"\n"
            "answer OK\n",
        /*trace=*/true);
    long classPush =
        indexOf(lines, "OPushButton on receiver from Corvane.Page.Blank.BLatch.BShadow");
    long dialog = indexOf(lines, "dialog stop \"This is the\"");
    ASSERT_GE(classPush, 0);
    EXPECT_LT(classPush, dialog);
    // Released away from it: nothing fires, and the raised face is back.
    t.play("down " + button + "\n" + away + "up\nexpect nodialog\nexpect visible " + fred1 +
           ".btnup\n");
}

// Each closing button of the form, walked through every answer it asks for.
TEST_F(DemoButtons, ClosingButtonsAskTheirQuestionsAndCloseOnlyAfterEveryYes) {
    struct Case {
        const char* name;
        const char* script;
        bool closes;
    } cases[] = {
        {"the picture Bclose closes at once", "press Box2.fred1._Bclose*\n", true},
        {"Bmega: No at once",
         "press _Bmega_Mybutton*\n"
         "expect dialog question \"Close form\" \" 1st level of checking from mega\"\n"
         "answer No\n"
         "expect dialog stop \"Ok\" \"Mega says stay open if you like\"\n"
         "answer OK\n",
         false},
        {"Bmega: Yes, then No",
         "press _Bmega_Mybutton*\n"
         "expect dialog question \"Close form\" \" 1st level of checking from mega\"\n"
         "answer Yes\n"
         "expect dialog question \"Close form\" \"Are you sure\"\n"
         "answer No\n"
         "expect dialog stop \"Ok\" \"Stay open if you like\"\n"
         "answer OK\n",
         false},
        {"Bmega: Yes twice",
         "press _Bmega_Mybutton*\n"
         "answer Yes\n"
         "expect dialog question \"Close form\" \"Are you sure\"\n"
         "answer Yes\n",
         true},
        {"the picture Bmega: Yes twice",
         "press Box3.fred1._BMega*\n"
         "expect dialog question \"Close form\" \" 1st level of checking from mega\"\n"
         "answer Yes\n"
         "expect dialog question \"Close form\" \"Are you sure\"\n"
         "answer Yes\n",
         true},
        {"Bcclose: No",
         "press _BCClose_Mybutton*\n"
         "expect dialog question \"Close form\" \"Are you sure\"\n"
         "answer No\n"
         "expect dialog stop \"Ok\" \"Stay open if you like\"\n"
         "answer OK\n",
         false},
        {"Bcclose: Yes", "press _BCClose_Mybutton*\nanswer Yes\n", true},
        {"Bweirdclose: Yes",
         "press _Bweirdclose_Hello*\n"
         "expect dialog question \"Close form\" \"Are you sure\"\n"
         "answer Yes\n"
         "expect dialog stop \"Ok\" \" I am not going to call my inheritor, cos I am weird\"\n"
         "answer OK\n",
         false},
        {"Bweirdclose: No",
         "press _Bweirdclose_Hello*\n"
         "answer No\n"
         "expect dialog stop \"Ok\" \"This is my twin Inheritor you know\"\n"
         "answer OK\n",
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestDesktop own(/*shipped=*/true);
        own.play(std::string("open Pravel\n") + c.script +
                 "expect nodialog\nexpect form \"quenexample\" " + (c.closes ? "closed" : "shown") +
                 "\n");
        // The class form stays open whatever its user form does.
        own.play("expect form \"Corvane\" open\n");
    }
}

TEST_F(DemoButtons, TheTwoVariableButtonsKeepTextsOfTheirOwn) {
    t.play(
        "press _Bsetvar_mine*\n"
        "expect dialog question \"Set the Var\" \"set it\"\n"
        "answer Yes\n"
        "expect dialog view \"Please enter the string\" \"\"\n"
        "edit \"mine\"\n"
        "press _Bsetvar_another*\n"
        "answer Yes\n"
        "expect dialog view \"Please enter the string\" \"\"\n"
        "edit \"another\"\n"
        "press _Bsetvar_mine*\n"
        "answer No\n"
        "expect dialog stop \"fred is\" \"mine\"\n"
        "answer OK\n"
        "press _Bsetvar_another*\n"
        "answer No\n"
        "expect dialog stop \"fred is\" \"another\"\n"
        "answer OK\n"
        // Editing starts from the text already kept.
        "press _Bsetvar_mine*\n"
        "answer Yes\n"
        "expect dialog view \"Please enter the string\" \"mine\"\n"
        "edit \"mine again\"\n"
        "press _Bsetvar_another*\n"
        "answer No\n"
        "expect dialog stop \"fred is\" \"another\"\n"
        "answer OK\n");
}

TEST_F(DemoButtons, ReopenedWhileTheClassFormStaysOpenTheFormFindsItsTextsAgain) {
    t.play(
        "press _Bsetvar_mine*\n"
        "answer Yes\n"
        "edit \"kept\"\n"
        "press Box2.fred1._Bclose*\n"
        "expect form \"quenexample\" closed\n"
        "expect form \"Corvane\" open\n"
        "open Pravel\n"
        "expect form \"quenexample\" shown\n"
        "expect name _Bsetvar_mine* \"_Bsetvar_mine¬61\"\n"
        "press _Bsetvar_mine*\n"
        "answer No\n"
        "expect dialog stop \"fred is\" \"kept\"\n"
        "answer OK\n");
    EXPECT_EQ(opened("Corvane"), 1) << "the second open attaches to the class form";
}

}  // namespace
}  // namespace quen
