#pragma once
// Form designs as data: a JSON file per form module in its alias directory.
// The format is documented in docs/designs.md.
#include <filesystem>
#include <map>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

#include "host/core/Geometry.h"
#include "host/core/Name.h"
#include "host/desktop/OpenForm.h"
#include "host/objects/Object.h"

namespace quen {

// A top-level value of a design under a key that a module reads: design hooks get it.
class DesignValue {
  public:
    DesignValue() = default;
    explicit DesignValue(std::optional<std::string> text) : text_(std::move(text)) {}
    bool isText() const { return text_.has_value(); }
    const std::string& text() const { return *text_; }  // only when isText()

  private:
    std::optional<std::string> text_;
};

struct Design {
    std::string title;
    WindowStyle style;
    Rect window;  // outer rectangle in screen twips
    bool shown = true;
    std::shared_ptr<Object> root;               // the form object, holding the page
    std::map<std::string, DesignValue> values;  // every top-level key, for modules to read
};

// Loads a design file; fails with a message naming the file and the fault.
Design loadDesign(const std::filesystem::path& file);
// The same from a design already read, source naming it in messages.
Design buildDesign(const nlohmann::json& design, const std::string& source);

// A fault of a design: the object's dotted path (or "the form", "the window", "the page"),
// what is wrong, and the JSON pointer of the value at fault ("/page/children/0").
struct DesignFault {
    std::string where;
    std::string message;
    std::string pointer;
};

// A design read to be checked rather than opened.
struct CheckedDesign {
    std::optional<Design> design;  // none when the form itself cannot be built
    std::vector<DesignFault> faults;
    std::map<const Object*, std::string> pointers;  // each object of design's JSON pointer
};

// Reads a design file listing every fault: an object at fault is left out with what it
// holds and reading goes on with the next; an unknown key is listed and passed over.
CheckedDesign checkDesign(const std::filesystem::path& file);
// The same for a design's text, as though it were the file's.
CheckedDesign checkDesignText(const std::string& text, const std::filesystem::path& file);

// The colours a design may name, as the form draws them, by lower-case name; besides them a
// design may say "transparent" (no fill) or give [r, g, b].
const std::map<std::string, Color, NameLess>& namedColors();

}  // namespace quen
