/*
 * Repeats the climbing look-up and keeps its result, even a miss, with the keys find() compares.
 */
#include "host/desktop/KeptLookup.h"

namespace quen {

void KeptLookup::lookAgain(Object& start, const MethodName& name) {
    found_ = findMethod(start, name, true);
    from_ = &start;
    name_ = name.symbol;
    at_ = Object::lookupGeneration();
}

}  // namespace quen
