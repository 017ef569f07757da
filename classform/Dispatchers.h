#pragma once
// The class form's dispatchers, one form-level method per host event, and its start-up.
// A dispatcher finds the instance, attaches a class handle to the class object that the
// instance's name selects and calls the class method for the event; the host's look-up
// climbs the class tree from there. Every dispatcher but MyClose swallows every failure,
// so an instance without a class or handler simply does not react.
#include "host/core/Forward.h"

namespace quen::corvane {

void bindDispatchers(OpenForm& form);
// The class form's own open: labels each class object, and at the first open resets the
// counter and opens the tool library.
void bindStartUp(OpenForm& form);

}  // namespace quen::corvane
