#pragma once
// Where the date tool shows a date, for scripts: the day cells "s1" to "s37" (Sunday to
// Saturday, six rows from the month's first day) and the header texts "day", "month" and
// "year".
#include <chrono>
#include <string>

#include "host/core/Dates.h"

namespace quen::testing {

// The cell that shows d's day while the tool shows d's month.
inline std::string dayCell(Date d) {
    Date first = d - std::chrono::days{dayOf(d) - 1};
    return "s" + std::to_string(dowOrd(first) + dayOf(d) - 1);
}

// Script lines that check the header shows d.
inline std::string expectHeader(Date d) {
    return "expect value day \"" + std::to_string(dayOf(d)) + "\"\nexpect value month \"" + moy(d) +
           "\"\nexpect value year \"" + std::to_string(yearOf(d)) + "\"\n";
}

// A day of d's month other than d's own, so that a pick and the start date differ.
inline Date otherDay(Date d) {
    return d + std::chrono::days{dayOf(d) == 1 ? 1 : -1};
}

}  // namespace quen::testing
