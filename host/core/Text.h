#pragma once
// Text services with 1-based positions.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quen {

// Splits at each separator; a leading separator gives an empty first element.
std::vector<std::string> breakApart(std::string_view text, std::string_view separator);
// SubStr(text, start[, count]): from 1-based start; past the end gives "".
std::string subStr(std::string_view text, int start, int count = -1);
// Search(text, what): 1-based position of the first occurrence, 0 when absent.
int search(std::string_view text, std::string_view what);
int size(std::string_view text);
std::string upper(std::string_view text);
// The longest start of text with at most maxChars characters and maxBytes bytes, never cutting
// a UTF-8 character in two.
std::string textPrefix(std::string_view text, std::size_t maxChars, std::size_t maxBytes);
// What an edit that made after of before keeps within maxChars characters: the text the edit
// put in is cut short and what stood before and after it stays, as a field of a fixed length
// takes typing and pastes (typed at full length, nothing goes in). Where what stays is itself
// too long, the longest start of after.
std::string fitEdit(std::string_view before, std::string_view after, std::size_t maxChars);
// Text as a line of a log may hold it whoever wrote it: control characters (C0, DEL, C1) and
// bytes that are not UTF-8 written as escapes (\n, \r, \t, \xHH), so no text can end the
// line or speak to the terminal; cut after its first maxBytes bytes with the count of those
// left out.
std::string loggable(std::string_view text, std::size_t maxBytes);

}  // namespace quen
