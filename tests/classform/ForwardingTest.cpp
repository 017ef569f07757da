// The forwarding layer of user forms: which events reach which dispatcher, the two "_"
// filters, the page's and the table frames' actions and errors, GetForm, and a form's own
// methods running after the forwarding.
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

#include "classform/Forwarding.h"
#include "host/core/Constants.h"
#include "host/desktop/Desktop.h"
#include "host/desktop/OpenForm.h"
#include "host/objects/Event.h"
#include "tests/classform/ClassFormTest.h"

namespace quen::testing {
namespace {

const std::string T = "\xC2\xAC";

constexpr const char* kObjects = R"(
  {"type": "text", "name": "caption", "x": 0, "y": 0, "w": 900, "h": 300, "text": "caption"},
  {"type": "field", "name": "plain", "x": 0, "y": 600, "w": 900, "h": 300},
  {"type": "field", "name": "_Blank_f", "x": 1200, "y": 600, "w": 900, "h": 300},
  {"type": "tableFrame", "name": "_Bfield_frame", "x": 0, "y": 1200, "w": 3000, "h": 900,
   "children": [{"type": "record", "name": "TheRecord", "x": 0, "y": 0, "w": 3000, "h": 180,
     "children": [{"type": "field", "name": "cell", "x": 0, "y": 0, "w": 900, "h": 165}]}]})";

class Forwarding : public ClassFormTest {
  protected:
    // The dispatchers that the form called since the last look, in order.
    std::vector<std::string> dispatched() {
        std::vector<std::string> out;
        const auto& lines = t.desktop().transcript().lines();
        for (; seen_ < lines.size(); ++seen_) {
            std::string l = lines[seen_];
            auto at = l.find_first_not_of(' ');
            if (at == std::string::npos || l.compare(at, 2, "My") != 0) continue;
            out.push_back(l.substr(at, l.find(' ', at) - at));
        }
        return out;
    }
    std::size_t seen_ = 0;
};

TEST_F(Forwarding, EventsOfEveryObjectGoToTheirDispatcherExceptTheFilteredOnes) {
    writeUserForm("Fwd", kObjects);
    t.play("open Fwd");
    t.desktop().setTrace(true);
    dispatched();
    // Entering a non-instance makes no call; pressing on it does, and finds no class.
    t.play("move caption\ndown caption\nup");
    EXPECT_EQ(dispatched(), (std::vector<std::string>{"MyMouseDown", "MyMouseUp", "MyMouseClick"}));
    t.play("move _Blank_f");
    EXPECT_EQ(dispatched(), (std::vector<std::string>{"MyMouseExit", "MyMouseEnter"}));
    // A new value of a plain field makes no call, one of an instance does.
    t.play("press plain\ntype \"x\"");
    for (const auto& d : dispatched()) EXPECT_NE(d, "MyNewValue");
    t.play("press _Blank_f\ntype \"x\"");
    auto calls = dispatched();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "MyNewValue"), calls.end());
    // Mouse moves never reach the class form.
    for (const auto& l : t.desktop().transcript().lines())
        EXPECT_EQ(l.find("MyMouseMove"), std::string::npos) << l;
    EXPECT_FALSE(transcriptHas("failure"));
}

TEST_F(Forwarding, ATableFrameHandsOnTheActionsOfWhatItHoldsAsItsOwn) {
    writeUserForm("Fwd", kObjects);
    t.play("open Fwd");
    // The cell's action reaches the frame's class with the frame as instance, which stores
    // its flag; the page hands the same action on with the cell, which reaches no class.
    EXPECT_EQ(t.desktop().action(object("cell"), UserAction + 110), UserError + 1);
    EXPECT_EQ(object("_Bfield_frame*").name(), "_Bfield_frame" + T + "1");
    EXPECT_EQ(object("cell").name(), "cell");
    Value flag(false);
    EXPECT_TRUE(registry().gv(object("_Bfield_frame*"), "CDel", flag));
    EXPECT_TRUE(flag.asLogical());
}

TEST_F(Forwarding, TheFormsOwnMethodsRunAfterTheForwarding) {
    t.writeDesign("Own", userDesign("Own", R"({"type": "button", "name": "_Tip_t", "x": 0, "y": 0,
        "w": 900, "h": 300})",
                                    false));
    t.desktop().addModule({"Own", false, [](OpenForm& form) {
                               form.root().bind("pushButton", [](Call& call) {
                                   if (call.event(0).isPreFilter())
                                       call.desktop().setStatus("own pre-filter");
                                   return Value();
                               });
                               form.root().bind("open", [](Call& call) {
                                   if (!call.event(0).isPreFilter())
                                       call.desktop().setStatus(call.desktop().findForm("Corvane")
                                                                    ? "found Corvane"
                                                                    : "no Corvane");
                                   return Value();
                               });
                               installForwarding(form);
                           }});
    t.play(
        "open Own\nexpect status \"found Corvane\"\npress _Tip_t\n"
        "expect dialog stop \"Tip\" \"not in place yet\"\nexpect status \"found Corvane\"\n"
        "answer OK\nexpect status \"own pre-filter\"");
}

// A form that stayed open reaches the class form that is open now, also after the one it
// attached to at its open was closed and another opened.
TEST_F(Forwarding, AFormThatStaysOpenFollowsTheClassFormAcrossACloseAndReopen) {
    writeUserForm("Fwd", R"({"type": "button", "name": "_Tip_t", "x": 0, "y": 0, "w": 900,
        "h": 300})");
    struct Case {
        const char* name;
        const char* between;  // script lines run before the press
    } cases[] = {
        {"the class form of its open", ""},
        {"closed and opened again",
         "close \"Corvane\"\nexpect form \"Corvane\" closed\n"
         "open :Quen:Corvane\n"},
        {"closed and opened again twice",
         "close \"Corvane\"\nopen :Quen:Corvane\n"
         "close \"Corvane\"\nopen :Quen:Corvane\n"},
    };
    t.play("open Fwd");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        t.play(std::string(c.between) +
               "press _Tip_t*\nexpect dialog stop \"Tip\" \"not in place yet\"\nanswer OK");
        EXPECT_FALSE(transcriptHas("failure"));
    }
}

TEST_F(Forwarding, ClassFormKeyThatNamesNoModuleIsAFaultOfTheDesign) {
    t.writeDesign("Bad", R"({"title": "Bad", "classForm": 7, "page": {"w": 100, "h": 100}})");
    std::string error = t.playFailing("open Bad");
    EXPECT_NE(error.find("\"classForm\" must name a class form module"), std::string::npos)
        << error;
}

TEST_F(Forwarding, AClassFormLeadingBackToItselfIsAFaultOfTheDesign) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> designs;  // name, class form
    } cases[] = {
        {"itself", {{"Selfish", ":Quen:Selfish"}}},
        {"through another", {{"Ping", ":Quen:Pong"}, {"Pong", ":Quen:Ping"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestDesktop fresh(true);
        for (const auto& [name, classForm] : c.designs)
            fresh.writeDesign(name, R"({"title": ")" + name + R"(", "classForm": ")" + classForm +
                                        R"(", "page": {"w": 100, "h": 100}})");
        // The form's open fails and is reported; the form stays, without its classes.
        fresh.play("open " + c.designs.front().first);
        EXPECT_NE(fresh.transcript().find("names, through its own \"classForm\", a class form "
                                          "that leads back to it"),
                  std::string::npos)
            << fresh.transcript();
    }
}

// What one desktop is opening is no business of another's: while a class form opens on one
// desktop's thread, another desktop opening a form of that class form meets no cycle.
TEST(ForwardingOnTwoDesktops, AClassFormOpeningOnOneIsNoCycleOnTheOther) {
    std::promise<void> entered, release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> first = true;
    auto prepare = [&](TestDesktop& t) {
        addClassFormHook(t.desktop());
        // The first open of the class form, on either desktop, holds on until released.
        t.desktop().addModule({"Gate", false, [&](OpenForm& form) {
                                   form.root().bind("open", [&](Call&) {
                                       if (first.exchange(false)) {
                                           entered.set_value();
                                           released.wait();
                                       }
                                       return Value();
                                   });
                               }});
        t.writeDesign("Gate", R"({"title": "Corvane", "page": {"w": 100, "h": 100}})");
        t.writeDesign("User", R"({"title": "User", "classForm": ":Quen:Gate",
                                  "page": {"w": 100, "h": 100}})");
    };
    TestDesktop one, two;
    prepare(one);
    prepare(two);
    std::thread opening([&] { one.play("open User"); });
    entered.get_future().wait();
    two.play("open User");
    release.set_value();
    opening.join();
    for (TestDesktop* t : {&one, &two}) {
        EXPECT_EQ(t->transcript().find("leads back"), std::string::npos) << t->transcript();
        EXPECT_NE(t->desktop().findForm("Corvane"), nullptr) << t->transcript();
    }
}

}  // namespace
}  // namespace quen::testing
