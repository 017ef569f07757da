#pragma once
// What the designer's tests read of the checkout, each once: the key orders that the design
// schema publishes, and the classes of the shipped class form.
#include "app/designer/ClassPalette.h"
#include "app/designer/DesignKeyOrder.h"
#include "host/desktop/Design.h"

namespace quen::testing {

inline const DesignKeyOrder& publishedKeyOrder() {
    static const DesignKeyOrder published =
        DesignKeyOrder::fromFile(QUEN_SOURCE_DIR "/docs/design.schema.json");
    return published;
}

inline const ClassPalette& shippedClassPalette() {
    static const Design classForm = loadDesign(QUEN_SOURCE_DIR "/data/designs/Corvane.json");
    static const ClassPalette classes(*classForm.root->children().front());
    return classes;
}

}  // namespace quen::testing
