#include "datepicker/StepBack.h"

#include "host/Dates.h"
#include "host/Failure.h"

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
