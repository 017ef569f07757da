// The date tool's own keys: the arrows move the pressed day, a day or a week at a time and
// into the next or previous month, and Enter hands the pressed day's date to the caller.
// The tool holds no field, so its keys reach the form itself.
#include <chrono>

#include "datepicker/DateToolParts.h"
#include "datepicker/DateToolState.h"
#include "host/core/Constants.h"
#include "host/core/Dates.h"
#include "host/core/Failure.h"
#include "host/desktop/Form.h"
#include "host/desktop/Method.h"
#include "host/desktop/OpenForm.h"
#include "host/objects/Event.h"
#include "host/objects/Object.h"

namespace quen::almuth {

namespace {

int daysStepped(const std::string& key) {
    if (key == "Left") return -1;
    if (key == "Right") return 1;
    if (key == "Up") return -7;
    if (key == "Down") return 7;
    return 0;
}

Value formKeyPhysical(Call& call) {
    auto& e = call.event<KeyEvent>(0);
    auto& s = call.state<DateToolState>();
    const int step = daysStepped(e.key());
    if (e.key() != "Enter" && step == 0) return Value();
    e.setErrorCode(UserError + 1);
    Date pressed = makeDate(shownNumber(toolObject(call, "year")), s.myMonth,
                            shownNumber(toolObject(call, "day")));
    if (step == 0) {
        Form self;
        self.attach(call);
        self.formReturn(Value(pressed));
        return Value();
    }
    Date next = pressed + std::chrono::days{step};
    try {
        // Past the first or last year of the host's dates the day stays where it is.
        next = makeDate(yearOf(next), monthOf(next), dayOf(next));
    } catch (const Failure&) {
        return Value();
    }
    s.theDate = next;
    UIObject box(toolObject(call, "DATEBOX"));
    box.call("SetToday", {Value(next)});
    box.call("DoBoxes", {});
    return Value();
}

}  // namespace

void installDayKeys(OpenForm& form) {
    form.root().bind("keyPhysical", formKeyPhysical);
}

}  // namespace quen::almuth
