#include "toollib/MenuRoutines.h"

#include "host/Desktop.h"
#include "host/Object.h"

namespace quen {

void bindMenuRoutines(Object& library) {
    library.bind("ReturnMenu", [](Call& call) {
        return Value(call.desktop().popupMenu({"Hello", "There"}));
    });
}

}  // namespace quen
