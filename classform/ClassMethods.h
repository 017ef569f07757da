#pragma once
// The class methods of the class tree, bound on the class objects by family.
#include <vector>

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

// A method that a class's handlers call on the instance's own class and that only classes
// below it define: an instance of such a class itself is a mistake.
struct LeftToSubclasses {
    const char* cls;
    const char* method;
    const char* event;  // the event whose handling needs it
};
const std::vector<LeftToSubclasses>& methodsLeftToSubclasses();

// A dialog of the message table that a class's handlers ask the message service for, by id.
struct AskedDialog {
    const char* cls;
    const char* dialogId;
};
const std::vector<AskedDialog>& dialogsAsked();

}  // namespace quen::corvane
