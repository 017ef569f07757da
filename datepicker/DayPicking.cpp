// Picking a day: pressing a day cell presses it, dragging carries the pressed cell from
// cell to cell, and releasing the button on a day cell hands the date to the caller.
#include "datepicker/DateToolParts.h"
#include "datepicker/DateToolState.h"
#include "host/core/Dates.h"
#include "host/desktop/Form.h"
#include "host/desktop/Method.h"
#include "host/desktop/OpenForm.h"
#include "host/objects/Event.h"
#include "host/objects/Object.h"

namespace quen::almuth {

namespace {

// Every mouse-down inside the calendar box, after the target's own method.
Value boxMouseDown(Call& call) {
    Event& e = call.event(0);
    auto& s = call.state<DateToolState>();
    s.dragging = true;
    s.press.attach(e.target());
    if (isDayCell(e.target())) call.direct("DoBoxRedraw", {});
    return Value();
}

// A mouse-up goes to the mouse-down's object: released after a press on a day cell, the
// day is the last cell pressed or entered.
Value boxMouseUp(Call& call) {
    if (!isDayCell(call.event(0).target())) return Value();
    auto& s = call.state<DateToolState>();
    Date date = makeDate(shownNumber(toolObject(call, "year")), s.myMonth,
                         shownNumber(toolObject(call, "day")));
    Form self;
    self.attach(call);
    self.formReturn(Value(date));
    return Value();
}

// The form's pre-filter phase sees the pointer enter every object; while dragging, a day
// cell entered becomes the pressed one. A release that a pop-up menu or dialog took never
// reaches the form, so a button found up ends the drag there. Hidden cells are never
// entered, so the day stays within the month shown.
Value formMouseEnter(Call& call) {
    auto& e = call.event<MouseEvent>(0);
    if (!e.isPreFilter()) return Value();
    auto& s = call.state<DateToolState>();
    if (!e.isLeftDown()) s.dragging = false;
    if (!s.dragging || !isDayCell(e.target())) return Value();
    s.press.attach(e.target());
    UIObject(toolObject(call, "DATEBOX")).call("DoBoxRedraw", {});
    return Value();
}

Value formMouseDown(Call& call) {
    if (!call.event(0).isPreFilter()) call.state<DateToolState>().dragging = true;
    return Value();
}

Value formMouseUp(Call& call) {
    if (!call.event(0).isPreFilter()) call.state<DateToolState>().dragging = false;
    return Value();
}

}  // namespace

void installDayPicking(OpenForm& form) {
    Object& box = toolObject(form, "DATEBOX");
    box.bind("mouseDown", boxMouseDown);
    box.bind("mouseUp", boxMouseUp);
    form.root().bind("mouseEnter", formMouseEnter);
    form.root().bind("mouseDown", formMouseDown);
    form.root().bind("mouseUp", formMouseUp);
}

}  // namespace quen::almuth
