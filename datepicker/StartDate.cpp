// Starting the tool: the form's own open keeps it hidden until StartDate places it at the
// pointer, showing the caller's date.
#include "datepicker/DateToolParts.h"
#include "datepicker/DateToolState.h"
#include "datepicker/DelayedUpdates.h"
#include "host/core/Failure.h"
#include "host/desktop/Desktop.h"
#include "host/desktop/Form.h"
#include "host/desktop/Method.h"
#include "host/desktop/OpenForm.h"
#include "host/desktop/Placement.h"
#include "host/objects/Event.h"
#include "host/objects/Object.h"

namespace quen::almuth {

namespace {

// StartDate(D): the tool at the pointer with D's month, D's day pressed. A failure (a
// blank or unassigned D) ends it silently with the tool left hidden.
Value startDate(Call& call) {
    Desktop& d = call.desktop();
    Form self;
    self.attach(call);
    bool placed = false;
    {
        DelayedUpdates delay(d);
        try {
            UIObject box(toolObject(call, "DATEBOX"));
            Rect window = self.getPosition();
            Point at = placeAtPointer(d.applicationWindow(), d.mouse(), window.w, window.h);
            Value date = call.value(0);
            box.call("SetToday", {date});
            call.state<DateToolState>().theDate = date.asDate();
            self.setPosition({at.x, at.y, window.w, window.h});
            box.call("DoBoxes", {});
            placed = true;
        } catch (const Failure&) {
            // Nothing is shown; the caller's Wait() fails or it keeps its own date.
        }
    }
    if (placed) self.show();
    return Value();
}

// The form's own open, before its objects open: never seen before StartDate places it.
Value openForm(Call& call) {
    if (call.event(0).isPreFilter()) return Value();
    Form self;
    self.attach(call);
    self.hide();
    call.desktop().sleep();
    call.state<DateToolState>().dragging = false;
    return Value();
}

}  // namespace

void installStart(OpenForm& form) {
    form.root().bind("StartDate", startDate);
    form.root().bind("open", openForm);
}

}  // namespace quen::almuth
