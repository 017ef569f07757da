#pragma once
// Form designs as data: a JSON file per form module in its alias directory.
// The format is documented in docs/designs.md.
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "host/core/Geometry.h"
#include "host/desktop/OpenForm.h"
#include "host/objects/Object.h"

namespace quen {

struct Design {
    std::string title;
    WindowStyle style;
    Rect window;  // outer rectangle in screen twips
    bool shown = true;
    std::shared_ptr<Object> root;  // the form object, holding the page
    nlohmann::json document;       // the whole file, for keys that modules read
};

// Loads a design file; fails with a message naming the file and the fault.
Design loadDesign(const std::filesystem::path& file);
// Builds a design from parsed JSON; `source` names it in failures.
Design buildDesign(const nlohmann::json& doc, const std::string& source);

}  // namespace quen
