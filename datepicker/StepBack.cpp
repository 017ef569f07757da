#include "datepicker/StepBack.h"

#include "host/core/Dates.h"
#include "host/core/Failure.h"

namespace quen::almuth {

std::optional<Date> buildSteppingBack(int year, int month, int day) {
    for (int d = day; d >= 1; --d) {
        try {
            return makeDate(year, month, d);
        } catch (const Failure&) {
            // That day does not exist in the month: try the one before.
        }
    }
    return std::nullopt;
}

}  // namespace quen::almuth
