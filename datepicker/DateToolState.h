#pragma once
// The date tool's variables: those of the calendar box DATEBOX and the form-level ones.
#include <array>
#include <cstdint>
#include <string>

#include "host/core/Value.h"
#include "host/desktop/Method.h"
#include "host/desktop/OpenForm.h"
#include "host/objects/UIObject.h"

namespace quen::almuth {

struct DateToolState : FormState {
    // DATEBOX: the current date, whose month the grid shows; the header texts day and year
    // hold its day and year, myMonth its month.
    Date theDate{};
    Date d2{};  // the first day of the month being drawn
    std::array<std::string, 12> fullMonth;
    UIObject pressedDay;  // the cell drawn pressed; unattached before the first drawing
    std::int16_t myMonth = 1;

    // Form level: the target of the last mouse-down inside DATEBOX or the last day cell
    // entered while dragging, and whether the button went down inside the form.
    UIObject press;
    bool dragging = false;
};

}  // namespace quen::almuth
