// The road of an event: user form, dispatcher, class look-up, class method; registration
// through the dispatchers and the class form's start-up.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "classform/ClassSupport.h"
#include "classform/Forwarding.h"
#include "host/core/Constants.h"
#include "host/desktop/Desktop.h"
#include "host/desktop/Form.h"
#include "host/objects/Event.h"
#include "tests/classform/ClassFormTest.h"

namespace quen::testing {
namespace {

// Follows events from a user form through the class form's dispatcher to a class method, and
// checks the handles that registration hands out. Registering an instance adds T and a number to
// its name, so the tests look instances up with a trailing * once that may have happened. The
// later tests bind their own methods on class objects such as Blank and record the calls, which
// shows which class was found and where sv and gv went. Handles count up in the open class form,
// so the order of calls decides the numbers expected.
const std::string T = "\xC2\xAC";

// Returns one JSON object without a trailing comma; callers join several themselves. The name goes
// in unescaped, so it must hold no quote or backslash. At 900 wide, buttons placed 1000 apart do
// not overlap.
std::string button(const std::string& name, int x, int y) {
    return R"({"type": "button", "name": ")" + name + R"(", "x": )" + std::to_string(x) +
           R"(, "y": )" + std::to_string(y) + R"(, "w": 900, "h": 300, "text": "b"})";
}

std::string field(const std::string& name, int x, int y) {
    return R"({"type": "field", "name": ")" + name + R"(", "x": )" + std::to_string(x) +
           R"(, "y": )" + std::to_string(y) + R"(, "w": 900, "h": 300, "value": "v"})";
}

using Dispatch = ClassFormTest;

// The class piece lies between the first two underscores: BCClose, bcclose and BCCLOSE all have to
// reach Bcclose. The same two dialogs in the same order show that one method answered, and the No
// keeps the form open.
TEST_F(Dispatch, ClassPiecesThatDifferOnlyInCaseReachTheSameClass) {
    writeUserForm("Cases", button("_BCClose_a", 0, 0) + "," + button("_bcclose_b", 1000, 0) + "," +
                               button("_BCCLOSE_c", 2000, 0));
    for (const char* b : {"_BCClose_a", "_bcclose_b", "_BCCLOSE_c"}) {
        SCOPED_TRACE(b);
        t.play(std::string("open Cases\npress ") + b +
               "\nexpect dialog question \"Close form\" \"Are you sure\"\nanswer No\n"
               "expect dialog stop \"Ok\" \"Stay open if you like\"\nanswer OK\n"
               "expect form \"Cases\" open");
    }
}

// Going by the nesting in the class tree, the look-up passes from Bweirdclose through Bmega,
// Bcclose, Bclose, BShadow and BLatch to Blank.
TEST_F(Dispatch, AMethodIsFoundUpTheClassTree) {
    // Bweirdclose defines no right-button handler: the root's, four classes up, refuses
    // the release, so the host's own menu never shows (the script would run dry).
    writeUserForm("Up", field("_Bweirdclose_f", 0, 0) + "," + field("plain", 0, 600));
    t.play("open Up\nrightclick _Bweirdclose_f");
    t.play("rightclick plain\nexpect menu \"Copy\" \"Paste\"\ndismiss");
}

// TH, BConfirm and Blank are classes that offer no push method, Nosuch names no class object, and
// label is the name of a text in the tree rather than of a class box. All five must end quietly.
TEST_F(Dispatch, AChainWithoutAHandlerDoesNothingAndShowsNothing) {
    addProbeForm("Quiet", button("_TH_b", 0, 0) + "," + button("_BConfirm_b", 1000, 0) + "," +
                              button("_Blank_b", 2000, 0) + "," + button("_Nosuch_b", 3000, 0) +
                              "," + button("_label_b", 4000, 0));
    t.play(
        "open Quiet\npress _TH_b\npress _BConfirm_b\npress _Blank_b\npress _Nosuch_b\n"
        "press _label_b\nexpect nodialog");
    // The whole log is compared, so this also shows that no push turned into an action on the
    // form, which would add an "action N" line.
    EXPECT_EQ(takeLog(),
              (std::vector<std::string>{"push _TH_b", "push _BConfirm_b", "push _Blank_b",
                                        "push _Nosuch_b", "push _label_b"}));
    EXPECT_FALSE(transcriptHas("failure"));
}

TEST_F(Dispatch, ActionsReachOnlyInstances) {
    writeUserForm("Acts", R"({"type": "box", "name": "_Bfield_grp", "x": 0, "y": 0, "w": 3000,
        "h": 2000, "children": [)" +
                              field("inner", 100, 100) + "]}");
    t.play("open Acts");
    Desktop& d = t.desktop();
    // The page hands the action on with its target, a plain field: no class, no effect.
    EXPECT_EQ(d.action(object("inner"), UserAction + 110), 0);
    Form corvaneForm;
    ASSERT_TRUE(corvaneForm.attach(d, "Corvane"));
    // The event is sent to the dispatcher by hand, first with a plain field and then with a
    // UIObject that holds nothing; the error code must stay 0 both times.
    ActionEvent e(object("inner").shared_from_this(), UserAction + 110);
    corvaneForm.call("MyAction", {&e, UIObject(object("inner"))});
    corvaneForm.call("MyAction", {&e, UIObject()});
    EXPECT_EQ(e.errorCode(), 0);
    EXPECT_EQ(object("_Bfield_grp*").name(), "_Bfield_grp");
    // The same action on the instance stores its flag and refuses the default processing.
    EXPECT_EQ(d.action(object("_Bfield_grp"), UserAction + 110), UserError + 1);
    EXPECT_EQ(object("_Bfield_grp*").name(), "_Bfield_grp" + T + "1");
    EXPECT_FALSE(transcriptHas("failure"));
}

TEST_F(Dispatch, ANameWithoutItsSecondUnderscoreLosesItsClassWhenRegistered) {
    // The pointer's entry reads the button's flag, which registers it; the tag then joins
    // the class piece, and the press that follows reaches no class.
    writeUserForm("Lone", button("_Bsetvar", 0, 0));
    // With no second underscore the class piece runs to the end of the name. "_Bsetvar" gives
    // Bsetvar, but after tagging it gives Bsetvar, T and 1, which no class object bears; the first
    // press warns and the second does nothing.
    t.play(
        "open Lone\npress _Bsetvar\n"
        "expect dialog stop \"Registration of object failure\" \"The Object _Bsetvar does "
        "not have a class Bsetvar" +
        T +
        "1  This object will not respond to any events \"\nanswer OK\n"
        "expect nodialog\nexpect name _Bsetvar* \"_Bsetvar" +
        T + "1\"\npress _Bsetvar*\nexpect nodialog");
    EXPECT_EQ(registry().nextOb, 1);
}

TEST_F(Dispatch, RegisteringAnObjectThatIsNoInstanceShowsAnEmptyClassPiece) {
    t.writeDesign("Reg",
                  userDesign("Reg", button("go", 0, 0) + "," + field("mainlist", 0, 600), false));
    t.desktop().addModule({"Reg", false, [](OpenForm& form) {
                               installForwarding(form);
                               form.root().find("go")->bind("pushButton", [](Call& call) {
                                   Form corvaneForm;
                                   corvaneForm.attach(call.desktop(), "Corvane");
                                   UIObject u(*call.form().root().find("mainlist"));
                                   corvaneForm.call("RegisterOb", {&u});
                                   return Value();
                               });
                           }});
    // The empty class piece sits between "class " and "  This", which leaves three spaces in a
    // row. The tag is added all the same.
    t.play(
        "open Reg\npress go\nexpect dialog stop \"Registration of object failure\" "
        "\"The Object mainlist does not have a class   This object will not respond to any "
        "events \"\nanswer OK\nexpect name mainlist* \"mainlist" +
        T + "1\"");
}

TEST_F(Dispatch, ALateRegistrationTakesTheHandleThatASavedTagAlreadyBears) {
    writeUserForm("Frames", R"({"type": "box", "name": "_LT_)" + T +
                                R"(1", "x": 0, "y": 0, "w": 900, "h": 900},
        {"type": "box", "name": "_LT_2", "x": 1000, "y": 0, "w": 900, "h": 900})");
    t.play("open Frames");
    corvane::Registry& r = registry();
    // The first box already bears tag 1, so this stores under handle 1 without moving the count.
    r.sv(object("_LT_" + T + "1"), "CDel", Value(true));
    // The count still stood at 0, so the first counted handle is 1 as well and the two boxes now
    // share their variables.
    EXPECT_EQ(r.GetTagName(object("_LT_2")), "1");
    // Starts false so that the true can only come from what was stored through the other box; CDel
    // and cdel are the same variable.
    Value shared(false);
    EXPECT_TRUE(r.gv(object("_LT_2*"), "cdel", shared));
    EXPECT_TRUE(shared.asLogical());
}

TEST_F(Dispatch, ASecondUserFormSharesTheClassFormAndItsHandles) {
    writeUserForm("First", field("_Blank_x", 0, 0));
    writeUserForm("Second", field("_Blank_y", 0, 0));
    t.play("open First");
    registry().GetTagName(object("_Blank_x"));
    t.play("open Second");
    registry().GetTagName(object("_Blank_y"));
    EXPECT_EQ(object("_Blank_y*").name(), "_Blank_y" + T + "2");
    int classForms = 0;
    for (const auto& f : t.desktop().forms()) classForms += f->title() == "Corvane";
    EXPECT_EQ(classForms, 1);
}

TEST_F(Dispatch, AClassFormOpenedAgainCountsFromOneAndOldTagsCountAsSaved) {
    writeUserForm("Stay", field("_Blank_x", 0, 0) + "," + field("_Blank_y", 0, 1000));
    t.play("open Stay");
    registry().GetTagName(object("_Blank_x"));
    // The new class form starts its count at 0, while the user form stays open with the tag it was
    // given before.
    t.desktop().closeForm(*t.desktop().findForm("Corvane"));
    t.play("open :Quen:Corvane");
    EXPECT_EQ(registry().nextOb, 0);
    EXPECT_EQ(registry().GetTagName(object("_Blank_x*")), "1");
    // The saved tag did not move the count, so _Blank_y gets 1 too and shares _Blank_x's handle.
    EXPECT_EQ(registry().GetTagName(object("_Blank_y")), "1");
}

// A class method's sv and gv are direct calls: a class object on the way up that binds its
// own takes them from the class form's procedures, traced or not.
TEST_F(Dispatch, AClassMethodsSvAndGvReachTheFirstHolderUpTheClassTree) {
    writeUserForm("Vars", button("_Blank_b", 0, 0));
    t.play("open Vars");
    Object* blank = t.desktop().findForm("Corvane")->root().find("Blank");
    ASSERT_NE(blank, nullptr);
    // Adds 10 when gv found the variable and 1 when it did not. Through the registry two presses
    // give 0 + 1 = 1 and then 1 + 10 = 11; with a gv that finds nothing, both presses store 0 + 1
    // = 1.
    blank->bind("OPushButton", [](Call& call) {
        Object& u = call.event(0).target();
        Value n(std::int32_t{0});
        bool had = corvane::gv(call, u, "presses", n);
        corvane::sv(call, u, "presses", Value(n.asInt() + (had ? 10 : 1)));
        return Value();
    });
    auto tracedCalls = [&] {
        const auto& lines = t.desktop().transcript().lines();
        return std::count_if(lines.begin(), lines.end(), [](const std::string& l) {
            return l.find("gv without receiver from") != std::string::npos;
        });
    };
    // The class object's own come last: nothing unbinds them.
    struct Case {
        const char* name;
        bool own, trace;
        std::int32_t stored;  // after two presses; 0 when nothing reached the registry
        std::vector<std::string> heard;
    } cases[] = {
        {"the procedures", false, false, 11, {}},
        {"the procedures, traced", false, true, 11, {}},
        {"the class object's own",
         true,
         false,
         0,
         {"gv presses", "sv presses 1", "gv presses", "sv presses 1"}},
        {"the class object's own, traced",
         true,
         true,
         0,
         {"gv presses", "sv presses 1", "gv presses", "sv presses 1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> heard;
        if (c.own) {
            // The handler refers to this round's heard, so it must be bound afresh in each round
            // before a press. Its false leaves the caller's n untouched.
            blank->bind("gv", [&heard](Call& call) {
                heard.push_back("gv " + call.value(1).asString());
                return Value(false);
            });
            blank->bind("sv", [&heard](Call& call) {
                heard.push_back("sv " + call.value(1).asString() + " " + call.value(2).asString());
                return Value();
            });
        }
        long tracedBefore = tracedCalls();
        t.desktop().setTrace(c.trace);
        t.play("press _Blank_b*\npress _Blank_b*");
        t.desktop().setTrace(false);
        Value stored(std::int32_t{0});
        // Reads the registry directly, past the handlers bound on Blank, so the value stays 0 when
        // they took the calls.
        registry().gv(object("_Blank_b*"), "presses", stored);
        EXPECT_EQ(stored.asInt(), c.stored);
        EXPECT_EQ(heard, c.heard);
        EXPECT_EQ(tracedCalls() - tracedBefore, c.trace ? 2 : 0);
        // Clears the variables under the instance's handle; otherwise the second case would start
        // from 11 and end at 31 instead of 11.
        registry().RemoveVars(Value(registry().GetTagName(object("_Blank_b*"))).asInt());
    }
}

// What the road keeps between pushes (the form's dispatcher, the class method, the
// procedures) gives way to each change, each case starting from what the one before left.
TEST_F(Dispatch, WhatThePushRoadKeptGivesWayToEveryChange) {
    writeUserForm("Kept", button("_TH_b", 0, 0));
    t.play("open Kept");
    Object& classRoot = t.desktop().findForm("Corvane")->root();
    Object& blank = *classRoot.find("Blank");
    Object& th = *classRoot.find("TH");
    std::vector<std::string> heard;
    // who is copied into the returned handler, because the parameter is gone when the handler
    // runs. The counter n is stored under the instance's handle, so it goes on counting when
    // another class answers: Blank 2 is followed by TH 3.
    auto hears = [&heard](std::string who) {
        return [&heard, who](Call& call) {
            Value n(std::int32_t{0});
            corvane::gv(call, call.event(0).target(), "n", n);
            corvane::sv(call, call.event(0).target(), "n", Value(n.asInt() + 1));
            heard.push_back(who + " " + std::to_string(n.asInt() + 1));
            return Value();
        };
    };
    blank.bind("OPushButton", hears("Blank"));
    Object& instance = object("_TH_b");
    std::string tag;
    struct Case {
        const char* name;
        std::function<void()> change;
        std::vector<std::string> expected;  // after two pushes
    } cases[] = {
        {"as first found", [] {}, {"Blank 1", "Blank 2"}},
        {"a class method bound nearer",
         [&] { th.bind("OPushButton", hears("TH")); },
         {"TH 3", "TH 4"}},
        {"the class method bound again where it was found",
         [&] { th.bind("opushbutton", hears("TH again")); },
         {"TH again 5", "TH again 6"}},
        {"the instance renamed into another class",
         [&] { instance.setName("_Blank_b" + instance.name().substr(5)); },
         {"Blank 7", "Blank 8"}},
        {"the class object's own sv and gv bound",
         [&] {
             // A gv that reports nothing leaves n at 0, and the sv bound next drops the new value,
             // so both pushes say 1.
             blank.bind("gv", [](Call&) { return Value(false); });
             blank.bind("sv", [](Call&) { return Value(); });
         },
         {"Blank 1", "Blank 1"}},
        {"the class form's dispatcher bound again",
         [&] {
             // Takes the place of the dispatcher itself, so no class method is reached any more.
             classRoot.bind("MyPushButton", [&heard](Call&) {
                 heard.push_back("dispatcher");
                 return Value();
             });
         },
         {"dispatcher", "dispatcher"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.change();
        heard.clear();
        // Two pushes per case: the first meets the change, the second runs over whatever the first
        // one kept.
        t.desktop().pushButton(instance);
        t.desktop().pushButton(instance);
        EXPECT_EQ(heard, c.expected);
    }
    // The rename took substr(5) of "_TH_b" with its tag, which is the tag alone, so handle 1 and
    // its counter went along to the new class.
    EXPECT_EQ(instance.name(), "_Blank_b" + T + "1");
    EXPECT_FALSE(transcriptHas("failure"));
}

// A right double click raises mouseRightDouble after the second press and release; the
// user form's forwarding hands it to the class form's dispatcher, which finds the class.
TEST_F(Dispatch, ARightDoubleClickReachesTheClassThroughTheDispatcher) {
    writeUserForm("Twice", button("_Blank_b", 0, 0) + "," + field("_Blank_f", 0, 600));
    t.play("open Twice\n");
    std::vector<std::string> heard;
    Object* blank = t.desktop().findForm("Corvane")->root().find("Blank");
    ASSERT_NE(blank, nullptr);
    for (const char* method : {"OMouseRightDown", "OMouseRightUp", "OMouseRightDouble"})
        blank->bind(method, [&heard, method](Call& call) {
            // The first 8 characters are the name without its tag, such as "_Blank_b".
            heard.push_back(std::string(method) + " " + call.event(0).target().name().substr(0, 8));
            // As the class does: the release is refused, so no menu is offered.
            if (call.event(0).kind() == EventKind::MouseRightUp)
                call.event<MouseEvent>(0).setErrorCode(UserError + 1);
            return Value();
        });
    struct Case {
        const char* script;
        std::vector<std::string> heard;
    } cases[] = {
        {"rightdoubleclick _Blank_b*",
         {"OMouseRightDown _Blank_b", "OMouseRightUp _Blank_b", "OMouseRightDown _Blank_b",
          "OMouseRightUp _Blank_b", "OMouseRightDouble _Blank_b"}},
        {"rightclick _Blank_f*", {"OMouseRightDown _Blank_f", "OMouseRightUp _Blank_f"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        heard.clear();
        t.play(c.script);
        EXPECT_EQ(heard, c.heard);
    }
}

}  // namespace
}  // namespace quen::testing
