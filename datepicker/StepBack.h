#pragma once
// Building the tool's dates: a day that the month lacks falls back to the month's last day.
#include <optional>

#include "host/core/Value.h"

namespace quen::almuth {

// The date of year, month and day, or, where the month lacks that day, of the latest day
// before it that builds. Empty when no day down to 1 builds (a year outside the host's
// range of dates): the caller then keeps the date it had.
std::optional<Date> buildSteppingBack(int year, int month, int day);

}  // namespace quen::almuth
