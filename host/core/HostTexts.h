#pragma once
// The texts the host itself shows a person (its menus, dialogs and their buttons, the words
// of its lists), kept together so that a translation finds them all in one place. Texts a
// form's design or a module's methods show are theirs, not the host's.
#include <string_view>

namespace quen::texts {

// A field's right-button menu.
inline constexpr std::string_view kCopy = "Copy";
inline constexpr std::string_view kPaste = "Paste";

// A record's history, from a table frame's right-button menu.
inline constexpr std::string_view kHistoryMenuItem = "History\u2026";
inline constexpr std::string_view kHistoryTitle = "History";
inline constexpr std::string_view kHistoryEmpty = "This record has no history yet.";
inline constexpr std::string_view kRestoreTitle = "Restore";
inline constexpr std::string_view kRestoreQuestion =
    "Put the record back as it was before this change? The restore is a change of its own, "
    "kept in the history too.";
inline constexpr std::string_view kRestoreRefused = "The record cannot be restored";
// What a history row says was done.
inline constexpr std::string_view kHistoryInsert = "added";
inline constexpr std::string_view kHistoryPost = "changed";
inline constexpr std::string_view kHistoryDelete = "deleted";
inline constexpr std::string_view kHistoryRestore = "restored";
inline constexpr std::string_view kHistoryOutside = "changed outside Quen";
// Who made a change that no person of Quen's made.
inline constexpr std::string_view kHistoryNobody = "(unknown)";
// How a change is told: a field's old value, the arrow, its new one; a blank value; a change
// that left every field as it was.
inline constexpr std::string_view kHistoryArrow = " \u2192 ";
inline constexpr std::string_view kHistoryBlank = "(blank)";
inline constexpr std::string_view kHistoryNoChange = "no field changed";

}  // namespace quen::texts
