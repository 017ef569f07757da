#pragma once
// The message service: dialogs whose kind, title and text are rows of the table
// ":Quen:Message", so that changing a question means editing a row, not a method.
#include <cstdint>
#include <string>
#include <string_view>

#include "host/core/Forward.h"

namespace quen {

// DisplayMessage. A dialog lookup (isError false) finds the first row, in the table's own
// order, whose DialogId equals dialogId; an error lookup finds the first row, in the order of
// the index "ErrorIndex", whose ErrorId equals errorId. The row's DialogType, compared
// exactly, picks the dialog; the result is the pressed button's caption for "Q", "YNC", "RC"
// and "ARI", and "" for "I", "S", any other type and a missing row. A missing dialog id is
// reported with a "Message not found" stop dialog; a missing error row shows nothing. The
// desktop keeps the table open between calls, holding none of its locks while a dialog shows,
// and the rows it found until the table changes: an edited row counts at the next call. Fails,
// showing nothing, when the table (or for an error lookup its index) cannot be opened.
std::string displayMessage(Desktop& desktop, std::string_view dialogId, bool isError,
                           std::int16_t errorId);

// Binds DisplayMessage(S, IsError, ErrorId) on the library's root object.
void bindMessageService(Object& library);

}  // namespace quen
