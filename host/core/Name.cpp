#include "host/core/Name.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace quen {

bool sameName(std::string_view a, std::string_view b) {
    // Names are mostly spelt alike: the plain comparison settles those.
    return a.size() == b.size() &&
           (a == b || std::equal(a.begin(), a.end(), b.begin(),
                                 [](char x, char y) { return foldCase(x) == foldCase(y); }));
}

std::string folded(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = foldCase(c);
    return out;
}

bool NameLess::operator()(std::string_view a, std::string_view b) const {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char x, char y) { return foldCase(x) < foldCase(y); });
}

namespace {

// Eight characters at once with their ASCII capitals lowered, as foldCase lowers them one by
// one: a byte of 'A' to 'Z' gains 0x20, every other byte stays.
std::uint64_t foldedWord(std::uint64_t w) {
    constexpr std::uint64_t kLow7 = 0x7f7f7f7f7f7f7f7full, kHigh = 0x8080808080808080ull;
    std::uint64_t low = w & kLow7;
    std::uint64_t atLeastA = low + 0x3f3f3f3f3f3f3f3full;  // high bit set from 'A' up
    std::uint64_t pastZ = low + 0x2525252525252525ull;     // high bit set past 'Z'
    std::uint64_t capital = atLeastA & ~pastZ & ~w & kHigh;
    return w | (capital >> 2);
}

std::uint64_t mixed(std::uint64_t h, std::uint64_t w) {
    h = (h ^ w) * 0x9e3779b97f4a7c15ull;
    return h ^ (h >> 29);
}

}  // namespace

std::size_t NameHash::operator()(std::string_view s) const {
    // A word at a time: every look-up of a name by its text pays for this.
    std::uint64_t h = 0xcbf29ce484222325ull ^ s.size();
    const char* p = s.data();
    std::size_t n = s.size();
    for (; n >= 8; p += 8, n -= 8) {
        std::uint64_t w;
        std::memcpy(&w, p, 8);
        h = mixed(h, foldedWord(w));
    }
    if (n > 0) {
        std::uint64_t w = 0;
        for (std::size_t i = 0; i < n; ++i)
            w |= std::uint64_t{static_cast<unsigned char>(p[i])} << (8 * i);
        h = mixed(h, foldedWord(w));
    }
    return static_cast<std::size_t>(h);
}

bool matchesPattern(std::string_view pattern, std::string_view name) {
    // Iterative glob with one backtrack point: linear in practice for '*'-only patterns.
    std::size_t p = 0, n = 0, starP = std::string_view::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (p < pattern.size() && foldCase(pattern[p]) == foldCase(name[n])) {
            ++p;
            ++n;
        } else if (starP != std::string_view::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

}  // namespace quen
