/*
 * Splits, cuts, searches and measures text held as bytes. Positions are 1-based and count bytes,
 * so what search() returns can go straight into subStr() as its start. Only textPrefix looks at
 * UTF-8 characters.
 */
#include "host/core/Text.h"

#include "host/core/Failure.h"

namespace quen {

std::vector<std::string> breakApart(std::string_view text, std::string_view separator) {
    // An empty separator would match at start each time without moving it on, and the loop would
    // never end.
    if (separator.empty()) fail("BreakApart needs a separator");
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        std::size_t at = text.find(separator, start);
        if (at == std::string_view::npos) {
            // Text after the last separator counts only when there is some: "a,,b," gives "a", ""
            // and "b", and "" gives no parts.
            if (start < text.size()) parts.emplace_back(text.substr(start));
            return parts;
        }
        parts.emplace_back(text.substr(start, at - start));
        start = at + separator.size();
    }
}

std::string subStr(std::string_view text, int start, int count) {
    if (start < 1) fail("SubStr starts at position 1, not " + std::to_string(start));
    std::size_t from = static_cast<std::size_t>(start - 1);
    // substr throws when from lies past the end, so that case is answered first.
    if (from >= text.size()) return "";
    return std::string(
        text.substr(from, count < 0 ? std::string_view::npos : static_cast<std::size_t>(count)));
}

int search(std::string_view text, std::string_view what) {
    std::size_t at = text.find(what);
    return at == std::string_view::npos ? 0 : static_cast<int>(at) + 1;
}

int size(std::string_view text) {
    return static_cast<int>(text.size());
}

std::string upper(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

std::string textPrefix(std::string_view text, std::size_t maxChars, std::size_t maxBytes) {
    auto continues = [&](std::size_t at) {
        return at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80;
    };
    std::size_t end = 0;
    for (std::size_t chars = 0; end < text.size() && chars < maxChars; ++chars) {
        // Steps over one whole character: with maxBytes 2, "aé" gives "a", as é would end at byte
        // 3.
        std::size_t next = end + 1;
        while (continues(next)) ++next;
        if (next > maxBytes) break;
        end = next;
    }
    return std::string(text.substr(0, end));
}

}  // namespace quen
