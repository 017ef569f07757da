#pragma once
// The registry's form-level procedures, bound on the class form so that class methods
// reach them by direct calls: sv, gv, SetCursor, getCursor, Class, GetObName, GetTagName,
// RegisterOb, RemoveRegTag, GetNewObHandle, RemoveVars and ReturnHandle.
#include "host/core/Forward.h"
#include "host/core/Value.h"

namespace quen::corvane {

class Registry;

// sv and gv as the class form holds them: a class method's sv or gv that reaches one of
// these goes to its registry without laying out a call (see ClassSupport).
struct SetVar {
    Registry* registry;
    Value operator()(Call& call) const;
};
struct GetVar {
    Registry* registry;
    Value operator()(Call& call) const;
};

void bindProcedures(OpenForm& form);

}  // namespace quen::corvane
