#pragma once
// Whole characters in UTF-8 text: a code point with the combining marks drawn on it.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace quen {

// The code point that starts at byte i; a sequence cut short yields what it holds.
char32_t codePointAt(std::string_view s, std::size_t i);
// The byte boundary after the character that starts at byte i, its marks included.
std::size_t nextCharacter(std::string_view s, std::size_t i);
// The byte boundary before the character that ends at byte i, its marks included.
std::size_t previousCharacter(std::string_view s, std::size_t i);
// How many code points the first bytes of s hold.
std::int64_t codePointCount(std::string_view s, std::size_t bytes);

}  // namespace quen
