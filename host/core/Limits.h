#pragma once
// The named limits on what files, scripts and people hand the run time. Each is documented
// (docs/designs.md, docs/scripts.md), and going past one is a failure that says so.
#include <cstddef>

namespace quen {

// Objects nested in a design, the page being the first.
inline constexpr int kMaxDesignDepth = 50;
// Arrays and objects nested in a JSON file (a design, a table fixture).
inline constexpr int kMaxJsonDepth = 128;
// Twips of a position or size in a design, either way (a line may run up or left): with
// kMaxDesignDepth, every sum of nested origins and sizes stays far inside the range of int.
inline constexpr int kMaxTwips = 1'000'000;
// Bytes of text typed into a field (a field bound to a text column holds its width).
inline constexpr std::size_t kMaxFieldText = 4096;
// Items in one list.
inline constexpr std::size_t kMaxListItems = 100'000;
// Bytes in one line of a scenario script.
inline constexpr std::size_t kMaxScriptLine = 4096;

}  // namespace quen
