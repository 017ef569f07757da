/*
 * Gives the dialog kinds their names and buttons, and moves a pop-up menu's highlight and scroll
 * position. The default and cancel buttons are picked from the captions dialogButtons returns, so
 * a change there reaches both. In a menu, keys, typed characters and the pointer set current first
 * and then call showCurrent, which moves top through scrollBy, where it is clamped.
 */
#include "host/desktop/Dialog.h"

#include <algorithm>

#include "host/core/ItemWindow.h"
#include "host/core/TypeAhead.h"

namespace quen {

const char* dialogKindName(DialogKind kind) {
    switch (kind) {
        case DialogKind::Stop:
            return "stop";
        case DialogKind::Info:
            return "info";
        case DialogKind::Question:
            return "question";
        case DialogKind::YesNoCancel:
            return "yesnocancel";
        case DialogKind::RetryCancel:
            return "retrycancel";
        case DialogKind::AbortRetryIgnore:
            return "abortretryignore";
        case DialogKind::View:
            return "view";
        case DialogKind::Merge:
            return "merge";
    }
    return "?";
}

std::vector<std::string> dialogButtons(DialogKind kind) {
    switch (kind) {
        case DialogKind::Stop:
        case DialogKind::Info:
            return {"OK"};
        case DialogKind::Question:
            return {"Yes", "No"};
        case DialogKind::YesNoCancel:
            return {"Yes", "No", "Cancel"};
        case DialogKind::RetryCancel:
            return {"Retry", "Cancel"};
        case DialogKind::AbortRetryIgnore:
            return {"Abort", "Retry", "Ignore"};
        case DialogKind::View:
            return {"OK", "Cancel"};
        case DialogKind::Merge:
            return {};
    }
    return {};
}

std::string dialogDefaultButton(DialogKind kind) {
    auto buttons = dialogButtons(kind);
    return buttons.empty() ? std::string() : buttons.front();
}

std::string dialogCancelButton(DialogKind kind) {
    auto buttons = dialogButtons(kind);
    // Cancel is looked for before No, so a dialog that has both gives Cancel.
    for (const char* c : {"Cancel", "No"})
        if (std::find(buttons.begin(), buttons.end(), c) != buttons.end()) return c;
    return buttons.size() == 1 ? buttons.front() : std::string();
}

void OpenMenu::scrollBy(int rows) {
    const int count = static_cast<int>(items.size());
    // With 50 items the last top is 31, showing 31 to 50; with 5 the formula gives -14, and max
    // holds it at 1.
    const int last = std::max(1, count - kMenuRows + 1);
    // Clamped before adding, so that no turn of the wheel overflows.
    top = std::clamp(top + std::clamp(rows, -count, count), 1, last);
}

namespace {

// The menu scrolled as little as shows its highlighted item.
void showCurrent(OpenMenu& menu) {
    // With top 1 and current 25, the scroll is 25 - 1 - 20 + 1 = 5, so top becomes 6 and item 25
    // is the last one shown.
    if (menu.current < menu.top)
        menu.scrollBy(menu.current - menu.top);
    else if (menu.current >= menu.top + kMenuRows)
        menu.scrollBy(menu.current - menu.top - kMenuRows + 1);
}

}  // namespace

bool OpenMenu::moveByKey(std::string_view key) {
    const int count = static_cast<int>(items.size());
    int to;
    if (key == "Down")
        to = current + 1;
    else if (key == "Up")
        to = current == 0 ? count : current - 1;
    else if (key == "PageDown")
        to = current + kMenuRows - 1;
    else if (key == "PageUp")
        to = current == 0 ? count : current - kMenuRows + 1;
    else if (key == "Home")
        to = 1;
    else if (key == "End")
        to = count;
    else
        return false;
    // The key still counts as handled in an empty menu, and std::clamp must not be called with a
    // lower bound of 1 above an upper bound of 0.
    if (count == 0) return true;
    current = std::clamp(to, 1, count);
    showCurrent(*this);
    return true;
}

void OpenMenu::jumpTo(std::string_view typed) {
    // An index of 0 means no item matches, and the highlight stays where it was.
    if (int index = nextItemStartingWith(items, current, typed)) {
        current = index;
        showCurrent(*this);
    }
}

void OpenMenu::highlight(int item) {
    current = item >= 1 && item <= static_cast<int>(items.size()) ? item : 0;
    if (current) showCurrent(*this);
}

std::string OpenMenu::currentItem() const {
    return current >= 1 && current <= static_cast<int>(items.size())
               ? items[static_cast<std::size_t>(current - 1)]
               : std::string();
}

std::span<const std::string> OpenMenu::shownItems() const {
    // The span points into items, so it is valid only until they change.
    return itemWindow(items, top, kMenuRows);
}

}  // namespace quen
