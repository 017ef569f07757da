#pragma once
// Where a typed letter takes a list or a pop-up menu: to the next item beginning with it.
#include <string>
#include <string_view>
#include <vector>

#include "host/core/Name.h"

namespace quen {

// The 1-based item after `current` (0: before the first) whose text begins with `typed`,
// letter case aside, going round past the last item to the first; 0 when none does.
inline int nextItemStartingWith(const std::vector<std::string>& items, int current,
                                std::string_view typed) {
    const int count = static_cast<int>(items.size());
    if (typed.empty() || typed == " " || count == 0) return 0;
    for (int step = 1; step <= count; ++step) {
        const int index = ((current - 1 + step) % count + count) % count + 1;
        const std::string& item = items[static_cast<std::size_t>(index - 1)];
        if (item.size() >= typed.size() &&
            sameName(std::string_view(item).substr(0, typed.size()), typed))
            return index;
    }
    return 0;
}

}  // namespace quen
