/*
 * Binds a routine that pops up a fixed menu and returns the desktop's answer.
 */
#include "toollib/MenuRoutines.h"

#include "host/desktop/Desktop.h"
#include "host/objects/Object.h"

namespace quen {

void bindMenuRoutines(Object& library) {
    library.bind("ReturnMenu", [](Call& call) {
        return Value(call.desktop().popupMenu({"Hello", "There"}));
    });
}

}  // namespace quen
