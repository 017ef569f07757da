#pragma once
// The registry's form-level procedures, bound on the class form so that class methods
// reach them by direct calls: sv, gv, SetCursor, getCursor, Class, GetObName, GetTagName,
// RegisterOb, RemoveRegTag, GetNewObHandle, RemoveVars and ReturnHandle.
#include "host/core/Forward.h"

namespace quen::corvane {

void bindProcedures(OpenForm& form);

}  // namespace quen::corvane
