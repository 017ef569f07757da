/*
 * Steps through UTF-8 text by byte offset, forwards or backwards. A step first crosses one code
 * point by skipping continuation bytes, then goes on for as long as it stands on a combining code
 * point. Malformed bytes are stepped over, not reported.
 */
#include "host/core/Characters.h"

#include <algorithm>

namespace quen {

namespace {

bool continuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Marks drawn on the character before them: the combining blocks and variation selectors.
bool combining(char32_t c) {
    return (c >= 0x300 && c <= 0x36F) || (c >= 0x1AB0 && c <= 0x1AFF) ||
           (c >= 0x1DC0 && c <= 0x1DFF) || (c >= 0x20D0 && c <= 0x20FF) ||
           (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0xFE20 && c <= 0xFE2F);
}

std::size_t nextPoint(std::string_view s, std::size_t i) {
    for (++i; i < s.size() && continuation(s[i]);) ++i;
    return i;
}

std::size_t previousPoint(std::string_view s, std::size_t i) {
    // Needs i above 0, because the decrement comes before the test; continuation bytes with no
    // lead before them end at 0.
    for (--i; i > 0 && continuation(s[i]);) --i;
    return i;
}

}  // namespace

char32_t codePointAt(std::string_view s, std::size_t i) {
    auto lead = static_cast<unsigned char>(s[i]);
    int more = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
    // The mask keeps the lead's own bits: for 0xE2, more is 2 and 0x3F >> 2 is 0x0F, which leaves
    // 2.
    char32_t cp = more ? lead & (0x3F >> more) : lead;
    for (std::size_t k = 1; k <= static_cast<std::size_t>(more) && i + k < s.size(); ++k)
        cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    return cp;
}

std::size_t nextCharacter(std::string_view s, std::size_t i) {
    if (i >= s.size()) return s.size();
    i = nextPoint(s, i);
    while (i < s.size() && combining(codePointAt(s, i))) i = nextPoint(s, i);
    return i;
}

std::size_t previousCharacter(std::string_view s, std::size_t i) {
    if (i == 0) return 0;
    i = previousPoint(s, i);
    while (i > 0 && combining(codePointAt(s, i))) i = previousPoint(s, i);
    return i;
}

std::int64_t codePointCount(std::string_view s, std::size_t bytes) {
    // The caller keeps bytes within s.size(), as the end iterator is not checked.
    return std::count_if(s.begin(), s.begin() + static_cast<std::ptrdiff_t>(bytes),
                         [](char c) { return !continuation(c); });
}

}  // namespace quen
