/*
 * Cuts, searches and escapes text held as UTF-8 bytes. The plain string services count positions
 * and lengths in bytes, positions from 1, while the fitting functions count code points and cut
 * only between them. An edit that is too long is trimmed by fitEdit, which leans on textPrefix for
 * the cut itself. For logs, loggable decodes each sequence strictly and escapes whatever is
 * malformed or a control character.
 */
#include "host/core/Text.h"

#include <algorithm>

#include "host/core/Characters.h"
#include "host/core/Failure.h"

namespace quen {

std::vector<std::string> breakApart(std::string_view text, std::string_view separator) {
    if (separator.empty()) fail("BreakApart needs a separator");
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        std::size_t at = text.find(separator, start);
        if (at == std::string_view::npos) {
            // Text that ends in a separator gets no empty last part, though empty parts elsewhere
            // are kept: ",a," split at "," gives "" and "a".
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
    if (from >= text.size()) return "";
    return std::string(
        text.substr(from, count < 0 ? std::string_view::npos : static_cast<std::size_t>(count)));
}

int search(std::string_view text, std::string_view what) {
    std::size_t at = text.find(what);
    // Positions count from 1, which leaves 0 free to mean not found.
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
        // The first byte is taken whatever it is, so even a stray continuation byte moves the loop
        // on; the bytes that continue it go along, and a character that would pass maxBytes is
        // left out whole.
        std::size_t next = end + 1;
        while (continues(next)) ++next;
        if (next > maxBytes) break;
        end = next;
    }
    return std::string(text.substr(0, end));
}

// Trims what the edit put in rather than the end of the text: with "abcd" before, "abXYcd" after
// and a limit of 5, "ab" and "cd" stay and "XY" is cut to "X", giving "abXcd".
std::string fitEdit(std::string_view before, std::string_view after, std::size_t maxChars) {
    auto count = [](std::string_view t) {
        return static_cast<std::size_t>(codePointCount(t, t.size()));
    };
    if (count(after) <= maxChars) return std::string(after);
    auto continues = [&](std::size_t at) {
        return at < after.size() && (static_cast<unsigned char>(after[at]) & 0xC0) == 0x80;
    };
    // The edit's own text lies between what before and after begin and end with alike.
    const std::size_t common = std::min(before.size(), after.size());
    std::size_t head = 0;
    while (head < common && before[head] == after[head]) ++head;
    while (head > 0 && continues(head)) --head;
    // The tail may not reach into the head, or repeated letters would count twice: from "aa" to
    // "aaa" the head takes 2 and the tail 0. Both ends then back off to a character boundary,
    // since different characters can share bytes.
    std::size_t tail = 0;
    while (tail < common - head &&
           before[before.size() - 1 - tail] == after[after.size() - 1 - tail])
        ++tail;
    while (tail > 0 && continues(after.size() - tail)) --tail;
    const std::string_view kept = after.substr(0, head), rest = after.substr(after.size() - tail);
    const std::size_t stays = count(kept) + count(rest);
    // The unchanged text alone is over the limit, so no room is left for the edit and the end is
    // cut instead.
    if (stays > maxChars) return textPrefix(after, maxChars, std::string_view::npos);
    const std::string_view put = after.substr(head, after.size() - tail - head);
    return std::string(kept) + textPrefix(put, maxChars - stays, std::string_view::npos) +
           std::string(rest);
}

namespace {

// The length of the well-formed UTF-8 sequence at i and its code point; 0 when the bytes
// there are not one (a stray or missing continuation, an overlong form, a surrogate, or a
// code point beyond U+10FFFF).
std::size_t utf8Sequence(std::string_view text, std::size_t i, char32_t& cp) {
    const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(text[at]); };
    unsigned char lead = byte(i);
    std::size_t length = lead < 0x80                   ? 1
                         : lead >= 0xC2 && lead < 0xE0 ? 2
                         : lead >= 0xE0 && lead < 0xF0 ? 3
                         : lead >= 0xF0 && lead < 0xF5 ? 4
                                                       : 0;
    if (length == 0 || i + length > text.size()) return 0;
    // The mask drops the length bits of the lead byte: C3 A9 gives 3 from the lead, then 3 * 64 +
    // 0x29 = U+00E9.
    cp = length == 1 ? lead : lead & (0xFF >> (length + 1));
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (byte(i + k) & 0x3F);
    }
    // Indexed by length, the least code point that needs that many bytes; anything lower is an
    // overlong form.
    constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kLeast[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return length;
}

void appendEscape(std::string& out, unsigned char byte) {
    static constexpr char kHex[] = "0123456789abcdef";
    if (byte == '\n') {
        out += "\\n";
    } else if (byte == '\r') {
        out += "\\r";
    } else if (byte == '\t') {
        out += "\\t";
    } else {
        out += "\\x";
        out += kHex[byte >> 4];
        out += kHex[byte & 0xF];
    }
}

}  // namespace

// The limit counts bytes of the input, so the escaped result can be longer than maxBytes.
std::string loggable(std::string_view text, std::size_t maxBytes) {
    std::string out;
    std::size_t i = 0;
    while (i < text.size() && i < maxBytes) {
        char32_t cp = 0;
        std::size_t length = utf8Sequence(text, i, cp);
        if (length == 0 || i + length > maxBytes) {
            if (length != 0) break;  // a whole character or none
            // Only one byte is consumed, so a valid character right after a broken one is still
            // read.
            appendEscape(out, static_cast<unsigned char>(text[i++]));
        } else if (cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp < 0xA0)) {
            for (std::size_t k = 0; k < length; ++k)
                appendEscape(out, static_cast<unsigned char>(text[i + k]));
            i += length;
        } else {
            out.append(text.substr(i, length));
            if (cp == '\\') out += '\\';  // so that an escape in the text reads as text
            i += length;
        }
    }
    if (i < text.size()) out += "... (" + std::to_string(text.size() - i) + " more bytes)";
    return out;
}

}  // namespace quen
