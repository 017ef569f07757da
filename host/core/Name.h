#pragma once
// Letter case is folded here and nowhere else: every map of names uses these.
#include <cstddef>
#include <string>
#include <string_view>

namespace quen {

inline char foldCase(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}
bool sameName(std::string_view a, std::string_view b);
std::string folded(std::string_view s);

struct NameLess {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const;
};

struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const;
};

struct NameEqual {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const { return sameName(a, b); }
};

// True when name matches pattern, where '*' stands for any run of characters.
bool matchesPattern(std::string_view pattern, std::string_view name);

}  // namespace quen
