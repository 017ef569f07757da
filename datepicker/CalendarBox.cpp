// The calendar box DATEBOX: its date state and the methods that keep the header texts and
// the grid of day cells in step with it.
#include <chrono>

#include "datepicker/DateToolParts.h"
#include "datepicker/DateToolState.h"
#include "datepicker/DelayedUpdates.h"
#include "datepicker/StepBack.h"
#include "host/core/Clock.h"
#include "host/core/Dates.h"
#include "host/core/Failure.h"
#include "host/desktop/Desktop.h"
#include "host/desktop/Method.h"
#include "host/desktop/OpenForm.h"
#include "host/objects/Object.h"

namespace quen::almuth {

namespace {

// SetToday(D): shows D in the header texts; TheDate and the grid stay as they are.
Value setToday(Call& call) {
    Date d = call.value(0).asDate();
    toolObject(call, "year").setValue(Value(yearOf(d)));
    toolObject(call, "day").setValue(Value(dayOf(d)));
    toolObject(call, "month").setValue(Value(moy(d)));
    call.state<DateToolState>().myMonth = static_cast<std::int16_t>(monthOf(d));
    return Value();
}

// AddMonth(up): one month forward or back, the day falling to the new month's last day
// where that month is shorter. The grid is left for DoBoxes.
Value addMonth(Call& call) {
    bool up = call.value(0).asLogical();
    DelayedUpdates delay(call.desktop());
    auto& s = call.state<DateToolState>();
    int year = shownNumber(toolObject(call, "year"));
    int month = s.myMonth;
    if (up) {
        if (month < 12) {
            ++month;
        } else {
            ++year;
            month = 1;
        }
    } else if (month > 1) {
        --month;
    } else {
        --year;
        month = 12;
    }
    auto built = buildSteppingBack(year, month, shownNumber(toolObject(call, "day")));
    // Past the first or last year of the host's dates: the date stays as it was.
    if (!built) return Value();
    s.theDate = *built;
    Value date(s.theDate);
    call.direct("SetToday", {date});
    return Value();
}

// DoBoxes(): redraws the grid for TheDate's month and marks the cell numbered day.
Value doBoxes(Call& call) {
    DelayedUpdates delay(call.desktop());
    auto& s = call.state<DateToolState>();
    // Unmarked even when the new month hides it; not attached before the first drawing.
    if (s.pressedDay.isAttached()) unmarkCell(*s.pressedDay);
    s.d2 = s.theDate - std::chrono::days{dayOf(s.theDate) - 1};
    int ord = dowOrd(s.d2);
    int n = daysInMonth(s.d2);
    for (int k = 1; k <= kDayCells; ++k) dayCell(call, k).setVisible(false);
    int day = shownNumber(toolObject(call, "day"));
    for (int x = 1; x <= n; ++x, ++ord) {
        Object& cell = dayCell(call, ord);
        cell.setValue(Value(x));
        cell.setVisible(true);
        if (x == day) {
            s.pressedDay.attach(cell);
            markCell(cell);
        }
    }
    return Value();
}

// DoBoxRedraw(): the cell in Press becomes the pressed cell and its number the day. The
// date is built first, so that a failure changes nothing; any failure is ignored.
Value doBoxRedraw(Call& call) {
    auto& s = call.state<DateToolState>();
    try {
        Object& cell = s.press.get();
        int day = shownNumber(cell);
        Date date = makeDate(shownNumber(toolObject(call, "year")), s.myMonth, day);
        toolObject(call, "day").setValue(Value(day));
        if (s.pressedDay.isAttached()) unmarkCell(*s.pressedDay);
        markCell(cell);
        s.pressedDay.attach(cell);
        s.theDate = date;
    } catch (const Failure&) {
        // No cell to take, or a number its month lacks: the pick does not happen.
    }
    return Value();
}

// The box's own open: today's month, drawn before the form is first shown.
Value openBox(Call& call) {
    auto& s = call.state<DateToolState>();
    s.fullMonth = {"January", "February", "March",     "April",   "May",      "June",
                   "July",    "August",   "September", "October", "November", "December"};
    s.dragging = false;
    Date t = call.desktop().clock().today();
    s.theDate = t - std::chrono::days{dayOf(t) - 1};
    Value date(s.theDate);
    call.direct("SetToday", {date});
    call.direct("DoBoxes", {});
    return Value();
}

}  // namespace

void installCalendarBox(OpenForm& form) {
    Object& box = toolObject(form, "DATEBOX");
    box.bind("SetToday", setToday);
    box.bind("AddMonth", addMonth);
    box.bind("DoBoxes", doBoxes);
    box.bind("DoBoxRedraw", doBoxRedraw);
    box.bind("open", openBox);
}

}  // namespace quen::almuth
