// The date tool as callers and people use it: placing it, the pop-ups, holding an arrow,
// picking a day, and the hover box.
#include <gtest/gtest.h>

#include "host/core/Dates.h"
#include "host/desktop/Desktop.h"
#include "host/desktop/Form.h"
#include "host/desktop/OpenForm.h"
#include "host/desktop/Placement.h"
#include "host/objects/Object.h"
#include "tests/datepicker/DateToolFixture.h"

namespace quen::testing {
namespace {

// The two edges are handled apart from each other. A rectangle is x, y, width, height, and the box
// placed is 2000 by 2700. A pointer at y 8000 would end the box at 10700, past 9000, so its top
// moves to 9000 - 2700 - 60 = 6240. From y 6300 it ends exactly on 9000, which does not count as
// crossing, and it stays.
TEST(DateToolPlacement, PulledBack60TwipsInsideAnEdgeItWouldCross) {
    struct Case {
        const char* what;
        Rect app;
        Point pointer;
        // Where the box's top left corner must land. The limit includes the window's own origin:
        // in the last case x is 600 + 9000 - 2000 - 60 = 7540 and y is 300 + 6000 - 2700 - 60 =
        // 3540.
        Point at;
    } cases[] = {
        {"past the bottom", {0, 0, 12000, 9000}, {1000, 8000}, {1000, 6240}},
        {"ending on the bottom edge", {0, 0, 12000, 9000}, {1000, 6300}, {1000, 6300}},
        {"past the right", {0, 0, 12000, 9000}, {11000, 1000}, {9940, 1000}},
        {"ending on the right edge", {0, 0, 12000, 9000}, {10000, 1000}, {10000, 1000}},
        {"past both", {0, 0, 12000, 9000}, {11000, 8000}, {9940, 6240}},
        {"a window away from the origin", {600, 300, 9000, 6000}, {9000, 6000}, {7540, 3540}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Point at = placeAtPointer(c.app, c.pointer, 2000, 2700);
        EXPECT_EQ(at.x, c.at.x);
        EXPECT_EQ(at.y, c.at.y);
    }
}

// Same rule as placeAtPointer, now through StartDate with the tool's real size. In a 12000 by 9000
// window the pulled-back place is x 12000 - 2055 - 60 = 9885 and y 9000 - 2610 - 60 = 6330, while
// x 9945 and y 6390 end exactly on the edges and stay.
TEST_F(DateToolTest, StartDateShowsTheToolAtThePointerInsideTheWindow) {
    // The tool's outer window is 2055 x 2610 twips.
    struct Case {
        Point pointer;
        const char* window;
    } cases[] = {
        {{3000, 3000}, "3000 3000 2055 2610"}, {{3000, 8000}, "3000 6330 2055 2610"},
        {{3000, 6390}, "3000 6390 2055 2610"}, {{10000, 3000}, "9885 3000 2055 2610"},
        {{9945, 3000}, "9945 3000 2055 2610"}, {{11000, 8500}, "9885 6330 2055 2610"},
    };
    t.play("screen 12000 9000");
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.pointer.x) + " " + std::to_string(c.pointer.y));
        start(ymd(1994, 6, 15), c.pointer);
        // StartDate must not leave screen updates held back once it returns.
        EXPECT_FALSE(t.desktop().screenUpdatesDelayed());
        t.play(std::string("expect form \"DateTool\" shown\nexpect window \"DateTool\" ") +
               c.window);
    }
}

// Shrinking moves the tool only along the axis where it no longer fits. At 6000 by 4000 the right
// end, 5055, still fits, so x stays and y becomes 4000 - 2610 - 60 = 1330. At 4000 wide x becomes
// 4000 - 2055 - 60 = 1885, and y keeps its value because 1330 + 2610 = 3940 is inside.
TEST_F(DateToolTest, StaysInsideTheWindowWhenItShrinks) {
    t.play("screen 12000 9000");
    start(ymd(1994, 6, 15), {3000, 3000});
    t.play(
        "expect window \"DateTool\" 3000 3000 2055 2610\n"
        "screen 6000 4000\n"
        "expect window \"DateTool\" 3000 1330 2055 2610\n"
        "screen 4000 4000\n"
        "expect window \"DateTool\" 1885 1330 2055 2610\n");
}

TEST_F(DateToolTest, StartDateWithoutADateLeavesTheToolHiddenAndTheScreenLive) {
    for (Value nothing : {Value(), Value::blank()}) {
        Form f;
        // Opens the tool only where there is none to attach to, as a calling module would, so the
        // second value meets the tool that the first one left open and hidden.
        if (!f.attach(t.desktop(), "DateTool")) f.open(t.desktop(), ":Quen:Almuth");
        f.call("StartDate", {nothing});
        EXPECT_FALSE(t.desktop().screenUpdatesDelayed());
        t.play("expect form \"DateTool\" hidden");
    }
}

// The list runs from ten years before the shown year to nine after it, so 1994 gives 1984 to 2003.
// Dismissing the menu must leave the date as it was.
TEST_F(DateToolTest, TheYearPopupListsTwentyYearsAroundTheYear) {
    start(ymd(1994, 2, 10));
    t.play(
        "press year\n"
        "expect menu \"1984\" \"1985\" \"1986\" \"1987\" \"1988\" \"1989\" \"1990\" \"1991\" "
        "\"1992\" \"1993\" \"1994\" \"1995\" \"1996\" \"1997\" \"1998\" \"1999\" \"2000\" \"2001\" "
        "\"2002\" \"2003\"\n"
        "dismiss");
    EXPECT_TRUE(shows(ymd(1994, 2, 10)));
}

// A day that the chosen month lacks becomes that month's last day: February 29, 1992 moved to 1993
// gives the 28th, and January 31 moved to April gives the 30th. In 1996, a leap year, the 29th is
// kept.
TEST_F(DateToolTest, PopupsKeepTheDayWhereTheChosenMonthHasIt) {
    struct Case {
        Date from;
        const char* script;
        Date to;
    } cases[] = {
        {ymd(1992, 2, 29), "press year\npick \"1993\"", ymd(1993, 2, 28)},
        {ymd(1992, 2, 29), "press year\npick \"1996\"", ymd(1996, 2, 29)},
        {ymd(1994, 1, 31), "press month\npick \"April\"", ymd(1994, 4, 30)},
        {ymd(1994, 1, 31), "press month\npick \"December\"", ymd(1994, 12, 31)},
        {ymd(1994, 1, 31), "press month\ndismiss", ymd(1994, 1, 31)},
        // Each menu opens at the shown month or year, and the keys go on from it, or from the
        // item the pointer moved to.
        {ymd(1994, 1, 31), "press month\nkey Down\nkey Enter", ymd(1994, 2, 28)},
        {ymd(1994, 6, 15), "press month\nkey Up\nkey Enter", ymd(1994, 5, 15)},
        {ymd(1994, 12, 1), "press month\nkey Enter", ymd(1994, 12, 1)},
        {ymd(1994, 2, 10), "press year\nkey Down\nkey Enter", ymd(1995, 2, 10)},
        {ymd(1994, 2, 10), "press year\nkey Up\nkey Up\nkey Enter", ymd(1992, 2, 10)},
        {ymd(1994, 2, 10), "press year\nhover \"1987\"\nkey Down\nkey Enter", ymd(1988, 2, 10)},
        // A year past the host's last one builds no day: the date stays.
        {ymd(9995, 3, 31), "press year\npick \"10000\"", ymd(9995, 3, 31)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(formatDate(c.from) + ": " + c.script);
        // Restarting on the case's own date keeps the result of one case from becoming the
        // starting point of the next.
        start(c.from);
        t.play(c.script);
        EXPECT_TRUE(shows(c.to));
    }
}

TEST_F(DateToolTest, TheMonthPopupListsTheMonthsByName) {
    start(ymd(1994, 1, 31));
    t.play(
        "press month\n"
        "expect menu \"January\" \"February\" \"March\" \"April\" \"May\" \"June\" \"July\" "
        "\"August\" \"September\" \"October\" \"November\" \"December\"\n"
        "dismiss");
}

// The press itself makes the first step, to February, and each further 200 ms makes another: March
// at 200 ms, April at 400. The grid waits for the release. January's 1st sits in s7 and its 15th
// in s21, whereas April's 1st would be in s6, so a hidden s6 proves that the grid has not been
// redrawn yet.
TEST_F(DateToolTest, AHeldArrowStepsTheHeaderEvery200MsAndTheGridAtTheRelease) {
    start(ymd(1994, 1, 15));
    t.play(
        "down #bitmap4\n"
        "expect value month \"Feb\"\n"
        "wait 199\n"
        "expect value month \"Feb\"\n"
        "wait 1\n"
        "expect value month \"Mar\"\n"
        "wait 200\n"
        "expect value month \"Apr\"\n"
        // Still January's grid: it starts on a Saturday, April on a Friday.
        "expect visible s7\n"
        "expect value s7 \"1\"\n"
        "expect value s21 \"15\"\n"
        "expect hidden s6");
    t.play("up");
    EXPECT_TRUE(shows(ymd(1994, 4, 15)));
    // If the release left the timer running, this second would bring five more steps.
    t.play("wait 1000");
    EXPECT_TRUE(shows(ymd(1994, 4, 15)));
}

// Both directions cross a year's end. Forward from November 30, the press gives December and the
// 200 ms step January 1995. Back from February 15, the press gives January and the steps at 200
// and 400 ms give December and November 1993.
TEST_F(DateToolTest, HoldingTheArrowThroughDecemberReachesTheNextYear) {
    start(ymd(1994, 11, 30));
    t.play("down #bitmap4\nwait 200\nexpect value year \"1995\"\nup");
    EXPECT_TRUE(shows(ymd(1995, 1, 30)));
    start(ymd(1994, 2, 15));
    t.play("down #bitmap3\nwait 400\nup");
    EXPECT_TRUE(shows(ymd(1993, 11, 15)));
}

// The day returned depends on the month in the grid: January 1994 has its 1st in s7, so s20 is the
// 14th, but February has it in s3, so after a month step s20 is the 18th. A drag that leaves the
// grid keeps the last cell it entered, here s11, the 5th.
TEST_F(DateToolTest, ReleasingOnADayCellHandsTheLastCellEnteredToTheCaller) {
    struct Case {
        const char* what;
        const char* script;
        const char* result;
    } cases[] = {
        {"a press", "press s20", "01/14/1994"},
        {"a drag", "down s10\nmove s11\nmove s18\nmove s12\nup", "01/06/1994"},
        {"a drag released off the grid", "down s10\nmove s11\nmove year\nup", "01/05/1994"},
        {"after a month step", "press #bitmap4\npress s20", "02/18/1994"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Starting from the 31st makes every expected result differ from the start date, so a tool
        // that merely handed back its start would fail.
        callerStarts("1/31/1994");
        t.play(std::string("press Pick\nexpect form \"DateTool\" shown\n") + c.script +
               "\nexpect form \"DateTool\" hidden");
        EXPECT_EQ(callerResult(), c.result);
    }
}

TEST_F(DateToolTest, AReleaseOnAnythingButADayCellReturnsNothing) {
    struct Case {
        const char* what;
        const char* script;
        // The same cell s8 shows which month the grid ended on: the 2nd in January 1994, the 6th
        // in February, and the 5th in December 1993, whose 1st is in s4.
        const char* result;  // of the press on s8 that follows
    } cases[] = {
        {"the forward arrow", "press #bitmap4", "02/06/1994"},
        {"the back arrow", "press #bitmap3", "12/05/1993"},
        {"the day text", "press day", "01/02/1994"},
        {"the weekday header", "press #text5", "01/02/1994"},
        {"the year text", "down year\ndismiss\nup", "01/02/1994"},
        {"the about box", "move MBox\ndown AboutBox\nanswer OK\nup", "01/02/1994"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        callerStarts("1/15/1994");
        // The caller must still be waiting and the tool still shown before s8 is pressed;
        // otherwise the final result could not tell a late pick from an early return.
        t.play(std::string("press Pick\n") + c.script +
               "\nexpect value result \"waiting\"\nexpect form \"DateTool\" shown\n" +
               "press s8\nexpect form \"DateTool\" hidden");
        EXPECT_EQ(callerResult(), c.result);
    }
}

// Entering a cell during a drag takes its number as the day of the header's month. From the
// forward arrow, s20 gives 14 and so February 14, while s37 holds 31, which February lacks, and
// changes nothing. Where a pop-up or dialog swallowed the release, later moves must not count as a
// drag, so the day stays the 15th.
TEST_F(DateToolTest, ADragFromAnywhereInTheCalendarFollowsTheCellsWhileTheButtonIsHeld) {
    // January 1994 fills cells s7 to s37 (s7 is the 1st); February 1994 starts on s3 and
    // leaves January's numbers in the cells it hides.
    struct Case {
        const char* what;
        Date start;
        const char* script;
        Date shown;
    } cases[] = {
        // Held on an arrow, the grid still shows January while the header is on February,
        // which has no 31st.
        {"from the forward arrow", ymd(1994, 1, 15), "down #bitmap4\nmove s20\nmove s37\nup",
         ymd(1994, 2, 14)},
        {"from the weekday header", ymd(1994, 1, 15), "down #text5\nmove s10\nmove s11\nup",
         ymd(1994, 1, 5)},
        {"from the year text, its pop-up dismissed", ymd(1994, 1, 15),
         "down year\ndismiss\nmove s10\nmove s11\nup", ymd(1994, 1, 5)},
        {"from the about box, its dialog answered", ymd(1994, 1, 15),
         "move MBox\ndown AboutBox\nanswer OK\nmove s12\nup", ymd(1994, 1, 6)},
        {"over a hidden cell", ymd(1994, 2, 15), "down s10\nmove s31\nup #text5", ymd(1994, 2, 8)},
        // Released while the pop-up or the dialog was up: the form saw no mouse-up.
        {"after the year pop-up took the release", ymd(1994, 1, 15),
         "press year\npick \"1995\"\nmove s10\nmove s11", ymd(1995, 1, 15)},
        {"after the about box's dialog took the release", ymd(1994, 1, 15),
         "move MBox\npress AboutBox\nanswer OK\nmove s10\nmove s11", ymd(1994, 1, 15)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Showing January first leaves 25 in s31, which February then hides. Since 25 is a real
        // February day, the hidden-cell case fails if the drag reads a cell without regard to its
        // being hidden.
        start(ymd(1994, 1, 15));
        start(c.start);
        t.play(c.script);
        EXPECT_TRUE(shows(c.shown));
    }
}

// A hint stays in the status line until something replaces it; a day cell sets none, so the
// month's hint is still there over s20.
TEST_F(DateToolTest, TheHeaderTextsHintAtTheirPopups) {
    start(ymd(1994, 1, 15));
    t.play(
        "move year\nexpect status \" Click here to select year \"\n"
        "move month\nexpect status \" Click here to select month \"\n"
        "move s20\nexpect status \" Click here to select month \"");
}

// Entering MBox reveals AboutBox and moving onto the grid hides it again, though the status text
// stays. The pointer therefore has to return to MBox before AboutBox can be pressed.
TEST_F(DateToolTest, TheHoverBoxShowsTheAboutBoxAndItsDialog) {
    start(ymd(1994, 1, 15));
    t.play(
        "expect hidden AboutBox\n"
        "move MBox\nexpect visible AboutBox\nexpect status \" Quen date picker \"\n"
        "move s36\nexpect hidden AboutBox\nexpect status \" Quen date picker \"\n"
        "move MBox\npress AboutBox\n"
        "expect dialog info \"About DateTool\" \"Quen date picker\"\nanswer OK\nexpect nodialog");
    // Neither the hovering over s36 with no button held nor the dialog may change the date.
    EXPECT_TRUE(shows(ymd(1994, 1, 15)));
}

}  // namespace
}  // namespace quen::testing
