#pragma once
// The parts of the date tool, each installed on its objects, and the look-ups they share.
#include <string_view>

#include "host/core/Forward.h"
#include "host/desktop/Method.h"

namespace quen::almuth {

inline constexpr int kDayCells = 37;

// The object of that name on the date tool; fails, naming it, when the design lacks it.
Object& toolObject(const Call& call, std::string_view name);
Object& toolObject(OpenForm& form, std::string_view name);
// Day cell sK.
Object& dayCell(const Call& call, int k);
// Day cells are the only objects whose names begin with "s".
bool isDayCell(const Object& object);
// A header text or a cell read back as the number it shows.
int shownNumber(const Object& object);
// The pressed look of a day cell, and the plain one.
void markCell(Object& cell);
void unmarkCell(Object& cell);

// DATEBOX's date state: SetToday, AddMonth, DoBoxes, DoBoxRedraw and its open.
void installCalendarBox(OpenForm& form);
// The arrows, the year and month pop-ups and their status hints.
void installNavigation(OpenForm& form);
// Pressing and dragging over the day cells and returning the picked date.
void installDayPicking(OpenForm& form);
// The arrows moving the pressed day and Enter picking it.
void installDayKeys(OpenForm& form);
// StartDate and the form's own open.
void installStart(OpenForm& form);
// The hover box MBox and AboutBox.
void installAbout(OpenForm& form);

}  // namespace quen::almuth
