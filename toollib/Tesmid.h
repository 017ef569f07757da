#pragma once
// The tool library "Tesmid", opened as ":Quen:Tesmid": the message service and the list,
// date and menu routines, bound on the library's root object.
#include "host/desktop/Module.h"

namespace quen {

ModuleDef tesmidModule();

}  // namespace quen
