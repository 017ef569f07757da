/*
 * Finds the date tool's objects by name and reads or restyles them for the other parts. Each
 * lookup starts from the form's root and fails with the missing name, so callers get a reference
 * they need not test.
 */
#include "datepicker/DateToolParts.h"

#include <string>

#include "host/core/Failure.h"
#include "host/desktop/Method.h"
#include "host/desktop/OpenForm.h"
#include "host/objects/Object.h"

namespace quen::almuth {

Object& toolObject(OpenForm& form, std::string_view name) {
    Object& root = form.root();
    if (sameName(root.name(), name)) return root;
    if (Object* o = root.find(name)) return *o;
    fail("the date tool has no object \"" + std::string(name) + "\"");
}

Object& toolObject(const Call& call, std::string_view name) {
    return toolObject(call.form(), name);
}

Object& dayCell(const Call& call, int k) {
    return toolObject(call, "s" + std::to_string(k));
}

// Tests the first letter only, in either case: "s12" passes and "DATEBOX" does not. Another object
// named with a leading "s" would be treated as a day cell.
bool isDayCell(const Object& object) {
    const std::string& name = object.name();
    return !name.empty() && foldCase(name.front()) == foldCase('s');
}

int shownNumber(const Object& object) {
    return object.value().asInt();
}

void markCell(Object& cell) {
    cell.setFrame(Inside3DFrame);
    cell.setColor(White);
}

void unmarkCell(Object& cell) {
    cell.setColor(Gray);
    cell.setFrame(NoFrame);
}

}  // namespace quen::almuth
