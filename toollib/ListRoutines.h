#pragma once
// The tool library's list, date and menu routines: SelectFromList, ListToArray, ArrayToList,
// GetDropDate and ReturnMenu, bound on the library's root object. The tool forms they offer
// are found by title before they are opened, and hidden, never closed, after use.
#include <string>

#include "host/core/Forward.h"
#include "host/objects/Args.h"

namespace quen {

// Positions in lists and arrays are 16-bit signed whole numbers: lists and arrays of more
// items make ListToArray and ArrayToList fail before they change anything.
inline constexpr int kMaxListItems = 32767;

// Binds all five routines on library.
void bindListRoutines(Object& library);

// ListToArray: appends list's items, in order, to array; list's current item ends on its
// last item. Fails when list is not a list object or holds more than kMaxListItems items.
void listToArray(Object& list, StringArray& array);
// ArrayToList: list then holds exactly array's elements, the last one current; it is filled
// with screen updates delayed. Fails as listToArray does, for array's size.
void arrayToList(Desktop& desktop, Object& list, const StringArray& array);
// SelectFromList: offers source's items (a list object) or the table column that a text
// named "DS" names in the list tool and returns the item picked there. Fails when the tool
// cannot be opened, when source is neither, or when the tool closes while waited on.
std::string selectFromList(Desktop& desktop, Object& source);
// What every caller does once the list tool's list is filled: shows the tool at the
// pointer, waits for the item it hands back, hides it and lets pending events run. Fails
// when the tool closes while it waits.
std::string offerListTool(Desktop& desktop, const Form& tool);

}  // namespace quen
