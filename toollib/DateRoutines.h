#pragma once
// GetDropDate: the date tool "DateTool" offered at the pointer, started on a given date.
#include <string_view>

#include "host/core/Forward.h"
#include "host/core/Value.h"

namespace quen {

void bindDateRoutines(Object& library);

// Returns the date picked in the date tool, which starts on start (today when start is
// blank or unset). When the wait or the hiding fails, or the tool hands back something
// that is not a date, returns the start date. Fails when the tool can be neither found
// by its title nor opened as module (the library opens "Almuth", the class form
// ":Quen:Almuth").
Date getDropDate(Desktop& desktop, const Value& start, std::string_view module);

}  // namespace quen
