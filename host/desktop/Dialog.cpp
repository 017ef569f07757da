/*
 * Maps each dialog kind to its name and button captions, and keeps a pop-up menu's scroll
 * position. The caption list is the one source: the default and cancel buttons are picked from it,
 * so Enter and Escape cannot answer with a caption the dialog lacks. For menus, scrollBy() moves
 * top and shownItems() cuts the page that starts there.
 */
#include "host/desktop/Dialog.h"

#include <algorithm>

#include "host/core/ItemWindow.h"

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
    }
    return {};
}

std::string dialogDefaultButton(DialogKind kind) {
    // front() needs a non-empty list, so a new kind must get its captions in dialogButtons()
    // first.
    return dialogButtons(kind).front();
}

std::string dialogCancelButton(DialogKind kind) {
    auto buttons = dialogButtons(kind);
    for (const char* c : {"Cancel", "No"})
        if (std::find(buttons.begin(), buttons.end(), c) != buttons.end()) return c;
    return buttons.size() == 1 ? buttons.front() : std::string();
}

void OpenMenu::scrollBy(int rows) {
    const int count = static_cast<int>(items.size());
    // The first item of the last full page: 50 items give 31, showing 31 to 50. 5 items give -14,
    // raised to 1, so a short or empty menu stays at its top.
    const int last = std::max(1, count - kMenuRows + 1);
    // Clamped before adding, so that no turn of the wheel overflows.
    top = std::clamp(top + std::clamp(rows, -count, count), 1, last);
}

std::span<const std::string> OpenMenu::shownItems() const {
    return itemWindow(items, top, kMenuRows);
}

}  // namespace quen
