#pragma once
// JSON files (table fixtures, designs) read whole, held to kMaxJsonDepth.
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace quen {

// Parses text; fails with "source: ..." on bad JSON, a number out of range or nesting
// deeper than kMaxJsonDepth.
nlohmann::json parseJson(std::string_view text, const std::string& source);

}  // namespace quen
