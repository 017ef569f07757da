// The calendar box: the grid of day cells, the pressed cell, and stepping between months.
#include <gtest/gtest.h>

#include "datepicker/DateToolParts.h"
#include "host/core/Dates.h"
#include "host/core/Geometry.h"
#include "host/desktop/OpenForm.h"
#include "host/objects/Object.h"
#include "host/objects/UIObject.h"
#include "tests/datepicker/DateToolFixture.h"

namespace quen::testing {
namespace {

// StartDate is not called here, so this is the state that opening alone leaves. Taking dayOf(now)
// - 1 days off today gives the first of the month: the 17th less 16 days is the 1st.
TEST_F(DateToolTest, OpensHiddenShowingTodaysMonthFromItsFirstDay) {
    t.play("open :Quen:Almuth\nexpect form \"DateTool\" hidden");
    Date now = t.clock().today();
    EXPECT_TRUE(shows(now - std::chrono::days{dayOf(now) - 1}));
}

// The first cell's number is the weekday of the 1st, counted from Sunday as 1, and the last is
// that number plus the month's days less one. January 1994 begins on a Saturday, so it runs from
// s7 to 7 + 31 - 1 = s37.
TEST_F(DateToolTest, TheGridStartsAtTheFirstDaysWeekdayAndMarksTheDay) {
    struct Case {
        const char* what;
        Date date;
        const char* firstCell;
        const char* lastCell;
    } cases[] = {
        {"31 days from a Saturday reach the last cell", ymd(1994, 1, 31), "s7", "s37"},
        {"28 days from a Sunday fill four rows", ymd(2009, 2, 10), "s1", "s28"},
        {"a leap February from a Saturday", ymd(1992, 2, 29), "s7", "s35"},
        {"30 days from a Friday", ymd(1994, 4, 1), "s6", "s35"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        start(c.date);
        EXPECT_TRUE(shows(c.date));
        // The cell names are written out in the table, so these two checks hold the grid in place
        // without the weekday arithmetic that shows uses.
        EXPECT_EQ(object(c.firstCell).text(), "1");
        EXPECT_EQ(object(c.lastCell).text(), std::to_string(daysInMonth(c.date)));
    }
}

// A press is a push and a release with no time in between, so it steps one month and no repeat of
// a held arrow joins in. The table covers both lengths of February, a 30-day month and the turn of
// the year in both directions.
TEST_F(DateToolTest, ArrowsStepAMonthAndTheDayFallsToTheMonthsLastDay) {
    struct Case {
        Date from;
        const char* presses;
        Date to;
    } cases[] = {
        {ymd(1994, 1, 31), "press #bitmap4", ymd(1994, 2, 28)},
        {ymd(1992, 1, 31), "press #bitmap4", ymd(1992, 2, 29)},
        {ymd(1994, 3, 31), "press #bitmap3", ymd(1994, 2, 28)},
        {ymd(1992, 3, 31), "press #bitmap3", ymd(1992, 2, 29)},
        {ymd(1994, 5, 31), "press #bitmap4", ymd(1994, 6, 30)},
        // The day does not climb back to 31.
        {ymd(1994, 5, 31), "press #bitmap4\npress #bitmap4", ymd(1994, 7, 30)},
        {ymd(1994, 12, 15), "press #bitmap4", ymd(1995, 1, 15)},
        {ymd(1994, 1, 15), "press #bitmap3", ymd(1993, 12, 15)},
        // At the ends of the host's dates the step is refused and the date stays.
        {ymd(9999, 12, 31), "press #bitmap4", ymd(9999, 12, 31)},
        {ymd(100, 1, 1), "press #bitmap3", ymd(100, 1, 1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(formatDate(c.from) + ": " + c.presses);
        start(c.from);
        t.play(c.presses);
        EXPECT_TRUE(shows(c.to));
    }
}

// January's 31st is in s37. February 1994 begins in s3, so its 28th is in 3 + 28 - 1 = s30 and the
// grid ends there, which hides the cell that was marked.
TEST_F(DateToolTest, ThePressedCellIsUnmarkedWhenTheNewMonthHidesIt) {
    start(ymd(1994, 1, 31));
    // The rest of the test means something only if the mark starts on a cell that February hides.
    ASSERT_EQ(state().pressedDay->name(), "s37");
    t.play("press #bitmap4");
    EXPECT_TRUE(shows(ymd(1994, 2, 28)));
    EXPECT_EQ(state().pressedDay->name(), "s30");
    // The colour and frame are checked although the cell is hidden, because a mark left on it
    // would show again with the next month that reaches s37.
    t.play("expect hidden s37\nexpect color s37 192 192 192\nexpect frame s37 none");
}

// January 15 is in s21 (7 + 15 - 1), which start has already marked, so the old and the new cell
// are the same one on both presses. Unmarking the old cell after marking the new one would leave
// the day without its mark.
TEST_F(DateToolTest, PressingThePressedCellAgainKeepsItMarked) {
    start(ymd(1994, 1, 15));
    t.play("press s21\npress s21");
    EXPECT_TRUE(shows(ymd(1994, 1, 15)));
}

// DoBoxRedraw reads everything it needs before it changes anything, so a press that cannot
// become the day leaves the date, the header and the marked cell as they were.
TEST_F(DateToolTest, APressThatCannotBecomeTheDayChangesNothing) {
    // Puts the date, MyMonth, the header texts, the pressed cell and all marked cells into one
    // string, so a single comparison covers them and a failure shows which part moved.
    auto look = [this] {
        auto& s = state();
        std::string out = formatDate(s.theDate) + " month " + std::to_string(s.myMonth) +
                          ", header " + object("day").text() + " " + object("month").text() + " " +
                          object("year").text() + ", pressed " +
                          (s.pressedDay.isAttached() ? s.pressedDay->name() : "none") + ", marked";
        // A cell counts as marked if either its colour or its frame is off the plain state, so a
        // half-finished redraw shows up too.
        for (int k = 1; k <= almuth::kDayCells; ++k) {
            Object& cell = object("s" + std::to_string(k));
            if (cell.color() != Gray || cell.frame() != NoFrame) out += " " + cell.name();
        }
        return out;
    };
    struct Case {
        const char* what;
        const char* before;  // script run first
        const char* press;   // what Press holds; nullptr for nothing
    } cases[] = {
        {"a header text that is no number", "", "month"},
        {"the weekday header", "", "#text5"},
        {"nothing", "", nullptr},
        // The held arrow has the header on February over January's grid.
        {"a day the header's month lacks", "down #bitmap4", "s37"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        start(ymd(1994, 1, 15));
        t.play(c.before);
        auto& s = state();
        // Press is set by hand and the method called directly, which lets a case hold objects that
        // a mouse press might not deliver, or nothing at all.
        s.press = c.press ? UIObject(object(c.press)) : UIObject();
        // Taken after the case's own script, so the month step of the held arrow belongs to the
        // starting state and is not mistaken for a change made by DoBoxRedraw.
        const std::string before = look();
        UIObject(object("DATEBOX")).call("DoBoxRedraw", {});
        EXPECT_EQ(look(), before);
        // Lets go of the arrow that the last case holds down.
        t.play("up");
    }
    // Speaks for the last case: the release finishes the step to February with the 15th kept,
    // untouched by the refused 31.
    EXPECT_TRUE(shows(ymd(1994, 2, 15)));
}

// The first start marks s37. February 2009 fills s1 to s28 with its 1st in s1, so the second start
// has to hide and unmark s37 as well as move the mark.
TEST_F(DateToolTest, StartingAgainRedrawsForTheNewDate) {
    start(ymd(1994, 1, 31));
    start(ymd(2009, 2, 1));
    EXPECT_TRUE(shows(ymd(2009, 2, 1)));
}

}  // namespace
}  // namespace quen::testing
