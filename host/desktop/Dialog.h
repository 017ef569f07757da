#pragma once
// Modal dialogs, the View text dialog and pop-up menus, as the desktop shows them.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/desktop/MergeDialog.h"

namespace quen {

class RecordMerge;

enum class DialogKind {
    Stop,
    Info,
    Question,
    YesNoCancel,
    RetryCancel,
    AbortRetryIgnore,
    View,
    Merge,  // a record changed elsewhere: answered per field, then posted or cancelled
};

const char* dialogKindName(DialogKind kind);  // "stop", "info", "question", ...
// The captions of the kind's buttons, in order ("Yes", "No", ...); none for a merge, whose
// words are the message table's.
std::vector<std::string> dialogButtons(DialogKind kind);
// The button Enter presses (the first); the one Escape presses: Cancel, else No, else OK
// where it is the only one; "" for Abort, Retry, Ignore (Escape then does nothing).
std::string dialogDefaultButton(DialogKind kind);
std::string dialogCancelButton(DialogKind kind);

struct OpenDialog {
    DialogKind kind;
    std::string title;
    std::string text;
    // New for each dialog shown, so that the page can tell a dialog it has answered from
    // another one asked just the same right after it.
    std::uint64_t serial = 0;
    // A merge dialog's record and words; the merge lives with the frame that asks.
    RecordMerge* merge = nullptr;
    MergeWords words = {};
};

// The most items a pop-up menu shows at once; the wheel scrolls a longer one.
inline constexpr int kMenuRows = 20;

struct OpenMenu {
    std::vector<std::string> items;
    int x = 0;  // screen twips of the pointer when shown
    int y = 0;
    int top = 1;               // the first shown item, 1-based
    std::uint64_t serial = 0;  // as a dialog's: new for each menu shown, kept while it scrolls
    int current = 0;           // the item the keys highlighted, 1-based; 0 for none yet

    // Kept between the first item and the first of the last full page.
    void scrollBy(int rows);
    // Up, Down, Home, End, PageUp and PageDown move the highlight, clamped at the ends (Down
    // from none goes to the first item, Up to the last), and scroll it into view; false for
    // any other key.
    bool moveByKey(std::string_view key);
    // A typed character highlights the next item beginning with it, round past the last.
    void jumpTo(std::string_view typed);
    // Highlights the item at a 1-based place (0 or a place past the last: none), scrolled into
    // view: the item a menu opens at, or the one the pointer is over, which the keys move on.
    void highlight(int item);
    // The highlighted item, "" when none is.
    std::string currentItem() const;
    // The items from the first shown one, at most kMenuRows of them.
    std::span<const std::string> shownItems() const;
};

}  // namespace quen
