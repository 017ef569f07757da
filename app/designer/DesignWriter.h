#pragma once
// The canonical text of a design: the form's keys one a line, each object on a line of its
// own with its keys in the order the schema lists them for its kind, and its children on the
// lines below it, two spaces further in. Moving or changing one object changes only its
// line; writing what was read from canonical text gives the same bytes.
#include <nlohmann/json.hpp>
#include <string>

namespace quen {

class DesignKeyOrder;

// The design as canonical text, ending in a newline. Keys the schema does not list follow
// the listed ones in the order they came; nothing is dropped.
std::string writeDesign(const nlohmann::ordered_json& design, const DesignKeyOrder& order);

// A design file's text parsed keeping its keys' order; fails with "source: ..." on bad JSON
// or nesting past the limit, as the loader does.
nlohmann::ordered_json readDesignText(const std::string& text, const std::string& source);

}  // namespace quen
