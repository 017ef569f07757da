#include "toollib/Tesmid.h"

#include "host/desktop/OpenForm.h"
#include "toollib/ListRoutines.h"
#include "toollib/MessageService.h"

namespace quen {

ModuleDef tesmidModule() {
    // One binder per family of routines.
    return {"Tesmid", true, [](OpenForm& library) {
                bindMessageService(library.root());
                bindListRoutines(library.root());
            }};
}

}  // namespace quen
