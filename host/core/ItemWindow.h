#pragma once
// The items a list or a pop-up menu shows: a window of its rows from its first shown item.
#include <algorithm>
#include <cstddef>
#include <span>
#include <string>
#include <vector>

namespace quen {

// The items from the 1-based `first` on, at most `rows` of them; none from past the end.
inline std::span<const std::string> itemWindow(const std::vector<std::string>& items, int first,
                                               int rows) {
    const auto from = static_cast<std::size_t>(std::max(first, 1) - 1);
    if (from >= items.size()) return {};
    return std::span<const std::string>(items).subspan(
        from, std::min(items.size() - from, static_cast<std::size_t>(std::max(rows, 0))));
}

}  // namespace quen
