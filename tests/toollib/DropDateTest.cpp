// The tool library's GetDropDate with the shipped date tool: found by its title or opened
// by its bare module name, started on the given date (today for none), and the start date
// back when the wait fails.
#include <gtest/gtest.h>

#include <algorithm>

#include "host/core/Dates.h"
#include "host/desktop/Desktop.h"
#include "host/desktop/Form.h"
#include "host/desktop/OpenForm.h"
#include "host/objects/Object.h"
#include "tests/support/DateToolCells.h"
#include "tests/support/TestDesktop.h"
#include "toollib/Tesmid.h"

namespace quen {
namespace {

using testing::dayCell;
using testing::expectHeader;
using testing::otherDay;
using testing::TestDesktop;

constexpr const char* kCaller = R"({"title": "Caller", "page": {"w": 3000, "h": 1500, "children": [
    {"type": "button", "name": "Drop", "x": 100, "y": 100, "w": 900, "h": 300, "text": "Drop"},
    {"type": "text", "name": "result", "x": 100, "y": 500, "w": 2500, "h": 300}]}})";

struct CallerState : FormState {
    Library tools;
    Value start;
};

class DropDate : public ::testing::Test {
  protected:
    void SetUp() override {
        t.writeDesign("Caller", kCaller);
        t.desktop().addModule({"Caller", false, [](OpenForm& form) {
                                   auto state = std::make_unique<CallerState>();
                                   state->tools.open(form.desktop(), ":Quen:Tesmid");
                                   form.setState(std::move(state));
                                   form.root().find("Drop")->bind("pushButton", drop);
                               }});
        t.play("open Caller");
        caller = t.desktop().findForm("Caller");
    }

    // GetDropDate on the caller's start value; the date, or the failure, goes to "result".
    static Value drop(Call& call) {
        auto& state = call.state<CallerState>();
        Object& result = *call.form().root().find("result");
        try {
            result.setValue(state.tools.call("GetDropDate", {state.start}));
        } catch (const Failure& f) {
            result.setValue(Value(std::string("failed: ") + f.what()));
        }
        return Value();
    }

    void start(Value v) { caller->state<CallerState>().start = std::move(v); }
    std::string result() const { return caller->root().find("result")->text(); }
    long toolLoads() const {
        const auto& lines = const_cast<TestDesktop&>(t).desktop().transcript().lines();
        return std::count(lines.begin(), lines.end(), std::string("form \"DateTool\" opened"));
    }

    TestDesktop t{/*shipped=*/true};
    OpenForm* caller = nullptr;
};

TEST_F(DropDate, StartsOnTheGivenDateOrTodayAndReturnsThePickedDate) {
    const Date jan13 = makeDate(1994, 1, 13);
    struct Case {
        const char* name;
        Value start;
        Date expectedStart;
    };
    const Case cases[] = {
        {"unset", Value(), t.clock().today()},        {"blank", Value::blank(), t.clock().today()},
        {"empty text", Value(""), t.clock().today()}, {"a date", Value(jan13), jan13},
        {"a date as text", Value("01/13/94"), jan13},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        start(c.start);
        const Date pick = otherDay(c.expectedStart);
        t.play("press Drop\nexpect form \"DateTool\" shown\n" + expectHeader(c.expectedStart) +
               "press " + dayCell(pick) + "\nexpect form \"DateTool\" hidden");
        EXPECT_EQ(result(), formatDate(pick));
    }
    EXPECT_EQ(toolLoads(), 1) << t.transcript();
}

// Today is the desktop's clock's local date: it turns at midnight on the manual clock, as
// scripts and tests advance it, and never with the wall date.
TEST_F(DropDate, ABlankStartIsTheDateOnTheDesktopsClock) {
    const Date firstDay = t.clock().today();
    struct Case {
        const char* name;
        const char* wait;  // ms, added to those of the cases before
        int daysLater;
    } cases[] = {
        {"at the first midnight", "0", 0},
        {"a moment before the next", "86399999", 0},
        {"at the next", "1", 1},
        {"a week on", "604800000", 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        t.play(std::string("wait ") + c.wait);
        const Date expected = firstDay + std::chrono::days{c.daysLater};
        t.play("press Drop\nexpect form \"DateTool\" shown\n" + expectHeader(expected) +
               "close \"DateTool\"");
        EXPECT_EQ(result(), formatDate(expected));
    }
}

TEST_F(DropDate, AFailedWaitReturnsTheStartDate) {
    struct Case {
        const char* name;
        Value start;
        Date expected;
    };
    const Case cases[] = {
        {"blank", Value(), t.clock().today()},
        {"a date as text", Value("01/13/94"), makeDate(1994, 1, 13)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        start(c.start);
        t.play(
            "press Drop\nexpect form \"DateTool\" shown\nclose \"DateTool\"\n"
            "expect form \"DateTool\" closed");
        EXPECT_EQ(result(), formatDate(c.expected));
    }
}

// A date tool, away from the caller, that hands back a date and closes itself in the same
// push, so that the wait has its answer and the hiding then fails.
TEST_F(DropDate, AToolThatClosesAsItAnswersGivesBackTheStartDate) {
    t.writeDesign("Closing", R"({"title": "DateTool", "window": {"x": 6000, "y": 3000},
        "page": {"w": 2000, "h": 1000, "children": [
        {"type": "button", "name": "Answer", "x": 100, "y": 100, "w": 900, "h": 300}]}})");
    t.desktop().addModule({"Closing", false, [](OpenForm& form) {
                               form.root().bind("StartDate", [](Call&) { return Value(); });
                               form.root().find("Answer")->bind("pushButton", [](Call& call) {
                                   Form self;
                                   self.attach(call);
                                   self.formReturn(Value(makeDate(2000, 1, 1)));
                                   self.close();
                                   return Value();
                               });
                           }});
    start(Value("01/13/94"));
    t.play("open Closing\npress Drop\npress Answer\nexpect form \"DateTool\" closed");
    EXPECT_EQ(result(), "01/13/1994");
    // Nothing of the closed tool is kept: the next drop opens the date tool afresh.
    t.play(
        "press Drop\nexpect form \"DateTool\" shown\npress s20\nexpect form \"DateTool\" hidden");
    EXPECT_EQ(result(), "01/14/1994");
    EXPECT_EQ(t.transcript().find("failure"), std::string::npos) << t.transcript();
}

TEST_F(DropDate, FindsADateToolOpenedWithItsAliasByTitle) {
    const Date pick = otherDay(t.clock().today());
    t.play("open :Quen:Almuth\npress Drop\npress " + dayCell(pick));
    EXPECT_EQ(result(), formatDate(pick));
    EXPECT_EQ(toolLoads(), 1) << t.transcript();
}

TEST(DropDateWithoutTool, FailsToTheCallerWhenTheToolCannotBeOpened) {
    TestDesktop t;
    t.desktop().addModule(tesmidModule());
    Library tools;
    tools.open(t.desktop(), ":Quen:Tesmid");
    Value unset;
    try {
        tools.call("GetDropDate", {unset});
        ADD_FAILURE() << "expected a failure";
    } catch (const Failure& f) {
        EXPECT_NE(std::string(f.what()).find("there is no form \"Almuth\""), std::string::npos)
            << f.what();
    }
}

}  // namespace
}  // namespace quen
