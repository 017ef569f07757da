#pragma once
// What the designer's tests read of the checkout, each once: the key orders that the design
// schema publishes, and the classes of the shipped class form; and the hundred-object design
// that the tests of one move's lines share.
#include <nlohmann/json.hpp>
#include <string>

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

// Ten boxes of nine fields: with the boxes, a hundred objects on the page.
inline nlohmann::ordered_json hundredObjectDesign() {
    nlohmann::ordered_json boxes = nlohmann::ordered_json::array();
    for (int b = 0; b < 10; ++b) {
        nlohmann::ordered_json kids = nlohmann::ordered_json::array();
        for (int i = 0; i < 9; ++i)
            kids.push_back({{"type", "field"},
                            {"name", "F" + std::to_string(i)},
                            {"x", 15 * i},
                            {"y", 300 * i},
                            {"w", 900},
                            {"h", 255}});
        boxes.push_back({{"type", "box"},
                         {"name", "Box" + std::to_string(b)},
                         {"x", 1500 * b},
                         {"y", 15},
                         {"w", 1400},
                         {"h", 3000},
                         {"children", kids}});
    }
    return {{"title", "Many"}, {"page", {{"w", 20000}, {"h", 20000}, {"children", boxes}}}};
}

}  // namespace quen::testing
