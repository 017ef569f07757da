#pragma once
// The class methods of the class tree, bound on the class objects by family.
#include "host/core/Forward.h"

namespace quen::corvane {

// Blank, the root, with its default handlers and shared dialog methods; Toggle and TH.
void installRootClasses(Object& page);
// BLatch, BShadow and the classes under it.
void installButtonClasses(Object& page);
// BConfirm, Bfield and LT.
void installRecordClasses(Object& page);
// DL and the drop-down classes under it.
void installDropDownClasses(Object& page);

}  // namespace quen::corvane
