// The button classes: latching and shadow picture buttons, the confirming close chain, the
// variable button, the message buttons and the tip, and host push buttons of these classes.
#include <gtest/gtest.h>

#include "host/core/Constants.h"
#include "tests/classform/ClassFormTest.h"

namespace quen::testing {
namespace {

// A picture button: the pictures with the transparent instance over them, in a box.
std::string pictureButton(const std::string& box, const std::string& instance, int x, int y) {
    // All three children share one rectangle that fills the box, so hiding btnup uncovers btnDown
    // in exactly the same place.
    std::string at = R"("x": 0, "y": 0, "w": 900, "h": 450)";
    // The pictures have the same names in every box, so the box name has to differ: scripts tell
    // them apart by path, as in fred1.btnup and fred2.btnup.
    return R"({"type": "box", "name": ")" + box + R"(", "x": )" + std::to_string(x) + R"(, "y": )" +
           std::to_string(y) + R"(, "w": 900, "h": 450, "children": [
      {"type": "bitmap", "name": "btnDown", )" +
           at + R"(, "picture": "down.png"},
      {"type": "bitmap", "name": "btnup", )" +
           at + R"(, "picture": "up.png"},
      {"type": "box", "name": ")" +
           instance + R"(", "color": "transparent", )" + at + "}]}";
}

// Makes a host push button of fixed size; the class it belongs to comes only from the instance
// name, as with the picture boxes.
std::string button(const std::string& name, int x, int y) {
    return R"({"type": "button", "name": ")" + name + R"(", "x": )" + std::to_string(x) +
           R"(, "y": )" + std::to_string(y) + R"(, "w": 900, "h": 300, "text": "b"})";
}

// Puts every button class on one probe form, so each test starts with fresh instances and a
// recorder on every name that begins with an underscore. _BShadow, _BLatch and _Tip appear twice,
// once as a transparent box over pictures and once as a host push button, because the two kinds
// are expected to behave differently.
class Buttons : public ClassFormTest {
  protected:
    void SetUp() override {
        // The children are joined by hand into a JSON array, so each piece needs a comma before
        // the next and the last has none. The box named away lies clear of all the buttons and
        // gives the pointer somewhere to go.
        addProbeForm(
            "Buttons",
            pictureButton("fred1", "_BLatch_l", 0, 0) + "," +
                pictureButton("fred2", "_BShadow_s", 1200, 0) + "," +
                pictureButton("fred3", "_Tip_p", 2400, 0) + "," + button("_Bclose_c", 0, 1000) +
                "," + button("_Bcclose_cc", 1000, 1000) + "," + button("_Bmega_m", 2000, 1000) +
                "," + button("_Bweirdclose_w", 3000, 1000) + "," + button("_Bsetvar_a", 0, 1500) +
                "," + button("_Bsetvar_b", 1000, 1500) + "," + button("_Bok_o", 0, 2000) + "," +
                button("_BCancel_x", 1000, 2000) + "," + button("_BMessage_n", 2000, 2000) + "," +
                button("_BShadow_h", 0, 2500) + "," + button("_BLatch_h", 1000, 2500) + "," +
                button("_Tip_t", 2000, 2500) + "," +
                R"({"type": "box", "name": "away", "x": 6000, "y": 4000, "w": 900, "h": 900})");
        t.play("open Buttons");
    }
};

// The steps share one form and run in order, each starting from the state the last one left: the
// first press hides btnup without a push, the second shows it and pushes, and the third hides it
// again, which proves the cycle restarts.
TEST_F(Buttons, ALatchLatchesAtOnePressAndPushesAtTheNext) {
    t.play("expect visible fred1.btnup\nexpect visible fred1.btnDown\nmove fred1._BLatch_l*");
    struct Step {
        const char* look;
        std::vector<std::string> pushes;
    } steps[] = {{"hidden", {}}, {"visible", {"push _BLatch_l"}}, {"hidden", {}}};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.look);
        // The look is checked while the mouse is still down and again after the release, so a
        // latch that changed only on release would fail.
        t.play(std::string("down fred1._BLatch_l*\nexpect ") + s.look +
               " fred1.btnup\nup\nexpect " + s.look + " fred1.btnup");
        // Taking the log must also empty it, since the third step expects no pushes right after
        // the second recorded one.
        EXPECT_EQ(takeLog(), s.pushes);
        EXPECT_TRUE(object("btnDown").visible());
    }
}

TEST_F(Buttons, AShadowButtonPushesOnlyWhenReleasedOverIt) {
    struct Case {
        const char* name;
        const char* script;
        bool pushed;
    } cases[] = {
        {"press, release", "down fred2._BShadow_s*\nexpect hidden fred2.btnup\nup", true},
        {"press, out, release", "down fred2._BShadow_s*\nmove away\nexpect visible fred2.btnup\nup",
         false},
        {"press, out, in, release",
         "down fred2._BShadow_s*\nmove away\nmove fred2._BShadow_s*\n"
         "expect hidden fred2.btnup\nup",
         true},
        {"release without a press", "up", false},
    };
    // Each case begins with the pointer over the button and btnup hidden by hand. For a release
    // without a press, nothing but the release itself can bring the picture back, and still no
    // push may be logged.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The pointer has to be over the button first, because the script of the last case is a
        // bare "up" that names no object.
        t.play("move fred2._BShadow_s*");
        object("fred2").child("btnup").setVisible(false);  // the release must raise it again
        t.play(c.script);
        t.play("expect visible fred2.btnup\nexpect visible fred2.btnDown");
        EXPECT_EQ(takeLog(), c.pushed ? std::vector<std::string>{"push _BShadow_s"}
                                      : std::vector<std::string>{});
        t.play("move away");
    }
}

// The instance's own method sets the status, so an empty status while the dialog is showing proves
// that method has not run yet. Once OK is answered the class part is finished, and the status
// turns to "pushed _Tip_p".
TEST_F(Buttons, ThePictureButtonsPushRunsTheClassFirstThenTheInstancesOwnMethod) {
    t.play(
        "press fred3._Tip_p*\nexpect dialog stop \"Tip\" \"not in place yet\"\n"
        "expect status \"\"\nanswer OK\nexpect status \"pushed _Tip_p\"");
}

// On a host button the latch class pushes at both presses, whereas its picture form pushes only at
// the second of two.
TEST_F(Buttons, HostPushButtonsOfTheseClassesPushOncePerClick) {
    t.play("press _BShadow_h*\npress _BLatch_h*\npress _BLatch_h*");
    EXPECT_EQ(takeLog(),
              (std::vector<std::string>{"push _BShadow_h", "push _BLatch_h", "push _BLatch_h"}));
    t.play(
        "press _Tip_t*\nexpect dialog stop \"Tip\" \"not in place yet\"\nanswer OK\n"
        "expect nodialog");
    EXPECT_EQ(takeLog(), std::vector<std::string>{"push _Tip_t"});
}

// Bmega asks its own question and, on Yes, goes on to the "Are you sure" of Bcclose; a No at
// either stage shows a stop message and keeps the form open. Bweirdclose is the exception: the
// form stays open even after Yes.
TEST_F(Buttons, TheCloseChainClosesAfterEveryQuestionItAsksIsAnsweredYes) {
    // A prefix only: each use adds the quoted text and the newline. The mega and weird texts begin
    // with a space that is part of what is matched.
    const std::string q = "expect dialog question \"Close form\" ";
    const std::string sure = q + "\"Are you sure\"\n";
    const std::string stay = "expect dialog stop \"Ok\" ";
    struct Case {
        const char* name;
        std::string script;
        bool closes;
    } cases[] = {
        {"Bclose", "press _Bclose_c*\n", true},
        {"Bcclose yes", "press _Bcclose_cc*\n" + sure + "answer Yes\n", true},
        {"Bcclose no",
         "press _Bcclose_cc*\n" + sure + "answer No\n" + stay +
             "\"Stay open if you like\"\nanswer OK\n",
         false},
        {"Bmega no",
         "press _Bmega_m*\n" + q + "\" 1st level of checking from mega\"\nanswer No\n" + stay +
             "\"Mega says stay open if you like\"\nanswer OK\n",
         false},
        {"Bmega yes, no",
         "press _Bmega_m*\n" + q + "\" 1st level of checking from mega\"\nanswer Yes\n" + sure +
             "answer No\n" + stay + "\"Stay open if you like\"\nanswer OK\n",
         false},
        {"Bmega yes, yes",
         "press _Bmega_m*\n" + q + "\" 1st level of checking from mega\"\nanswer Yes\n" + sure +
             "answer Yes\n",
         true},
        {"Bweirdclose yes",
         "press _Bweirdclose_w*\n" + sure + "answer Yes\n" + stay +
             "\" I am not going to call my inheritor, cos I am weird\"\nanswer OK\n",
         false},
        {"Bweirdclose no",
         "press _Bweirdclose_w*\n" + sure + "answer No\n" + stay +
             "\"This is my twin Inheritor you know\"\nanswer OK\n",
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A case that closed the form leaves none for the next, so it is opened again; after
        // "Bcclose no" the same open form serves "Bmega no".
        if (!t.desktop().findForm("Buttons")) t.play("open Buttons");
        // Expecting no dialog first shows that the chain asked nothing beyond the questions in the
        // script.
        t.play(c.script + "expect nodialog\nexpect form \"Buttons\" " +
               (c.closes ? "closed" : "open"));
        // Closing the user's form must leave the class form open.
        EXPECT_TRUE(t.desktop().findForm("Corvane"));
    }
}

TEST_F(Buttons, EachVariableButtonKeepsItsOwnText) {
    const std::string set = "expect dialog question \"Set the Var\" \"set it\"\n";
    t.play("press _Bsetvar_a*\n" + set + "answer No\nexpect dialog stop \"fred is\" \"\"\n" +
           "answer OK");
    t.play("press _Bsetvar_a*\n" + set +
           "answer Yes\nexpect dialog view \"Please enter the string\" \"\"\nedit \"alpha\"");
    // The second button's view opens empty although the first already holds "alpha", so the text
    // belongs to the instance and not to the class.
    t.play("press _Bsetvar_b*\n" + set +
           "answer Yes\nexpect dialog view \"Please enter the string\" \"\"\nedit \"beta\"");
    // The view now opens with the stored text, and Cancel must leave it alone; the next step reads
    // "alpha" back.
    t.play("press _Bsetvar_a*\n" + set +
           "answer Yes\nexpect dialog view \"Please enter the string\" \"alpha\"\n"
           "answer Cancel");
    t.play("press _Bsetvar_a*\n" + set + "answer No\nexpect dialog stop \"fred is\" \"alpha\"\n" +
           "answer OK");
    t.play("press _Bsetvar_b*\n" + set + "answer No\nexpect dialog stop \"fred is\" \"beta\"\n" +
           "answer OK");
}

TEST_F(Buttons, MessageButtonsSendTheirActionToTheUserForm) {
    t.play("press _Bok_o*\npress _BCancel_x*\npress _BMessage_n*\nexpect nodialog");
    // Each action comes before the push of the same button, so the class sends its message before
    // the instance's method runs. _BMessage_n logs a push alone.
    EXPECT_EQ(takeLog(), (std::vector<std::string>{"action " + std::to_string(UserAction + 1000),
                                                   "push _Bok_o",
                                                   "action " + std::to_string(UserAction + 1001),
                                                   "push _BCancel_x", "push _BMessage_n"}));
    EXPECT_FALSE(transcriptHas("failure"));
}

}  // namespace
}  // namespace quen::testing
