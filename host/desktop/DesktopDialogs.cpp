// Modal dialogs, the text dialog and pop-up menus: each runs a nested loop until answered.
#include <algorithm>
#include <cctype>

#include "host/core/Quoted.h"
#include "host/desktop/Desktop.h"
#include "host/tables/MessageTable.h"

namespace quen {

void Desktop::setStatus(std::string text) {
    status_ = std::move(text);
    transcript_.add("status " + inQuotes(status_));
}

std::string Desktop::dialog(DialogKind kind, const std::string& title, const std::string& text) {
    std::string quotedTitle = inQuotes(title);
    transcript_.add(std::string("dialog ") + dialogKindName(kind) + " " + quotedTitle + " " +
                    inQuotes(text));
    // A method that runs inside the nested loop may open a dialog of its own, so the outer one is
    // set aside and comes back when the inner one ends. A moved-from optional still holds a value,
    // which is why both members are set anew below.
    auto outer = std::move(dialog_);
    auto outerAnswer = std::move(dialogAnswer_);
    dialog_ = OpenDialog{kind, title, text, ++overlaysShown_};
    dialogAnswer_.reset();
    // Restoring in a destructor also covers the case where runUntil() fails because the input ran
    // out.
    struct Restore {
        Desktop& d;
        std::optional<OpenDialog> dialog;
        std::optional<std::string> answer;
        ~Restore() {
            d.dialog_ = std::move(dialog);
            d.dialogAnswer_ = std::move(answer);
        }
    } restore{*this, std::move(outer), std::move(outerAnswer)};
    runUntil([this] { return dialogAnswer_.has_value(); },
             std::string("an answer to the ") + dialogKindName(kind) + " dialog " + quotedTitle);
    // The answer is taken out before the destructor puts the outer dialog's answer back in its
    // place.
    std::string answer = std::move(*dialogAnswer_);
    transcript_.add("answer " + answer);
    if (kind == DialogKind::Stop || kind == DialogKind::Info) return "";
    return answer;
}

void Desktop::errorDialog(int code, const std::string& reason) {
    std::string said = reason;
    if (!said.empty())
        said[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(said[0])));
    std::shared_ptr<const MessageRow> row;
    // A look-up that fails is reported and then treated like a missing row, so the person still
    // sees the original error.
    try {
        row = messages_->find(*this, "", true, static_cast<std::int16_t>(code));
    } catch (const Failure& f) {
        reportFailure("the dialog for error " + std::to_string(code), f);
    }
    if (!row) {
        dialog(DialogKind::Stop, "Error", said);
        return;
    }
    dialog(row->type == "I" ? DialogKind::Info : DialogKind::Stop, row->title,
           row->text + "\n\n" + said);
}

bool Desktop::view(const std::string& title, std::string& text) {
    // The edits are made on a copy, and the caller's text is replaced only after "OK".
    viewText_ = text;
    std::string answer = dialog(DialogKind::View, title, text);
    if (answer != "OK") return false;
    text = viewText_;
    return true;
}

std::string Desktop::popupMenu(const std::vector<std::string>& items) {
    std::string line = "menu";
    for (const auto& i : items) line += " " + inQuotes(i);
    transcript_.add(line);
    auto outer = std::move(menu_);
    auto outerAnswer = std::move(menuAnswer_);
    menu_ = OpenMenu{items, mouse_.x, mouse_.y, 1, ++overlaysShown_};
    menuAnswer_.reset();
    // Menus nest as dialogs do, and the outer menu returns however the wait ends.
    struct Restore {
        Desktop& d;
        std::optional<OpenMenu> menu;
        std::optional<std::string> answer;
        ~Restore() {
            d.menu_ = std::move(menu);
            d.menuAnswer_ = std::move(answer);
        }
    } restore{*this, std::move(outer), std::move(outerAnswer)};
    // The test is for the presence of an answer, not its content: an empty string is a real answer
    // and means that the menu was dismissed.
    runUntil([this] { return menuAnswer_.has_value(); }, "a choice from the pop-up menu");
    std::string answer = *menuAnswer_;
    transcript_.add(answer.empty() ? "menu dismissed" : "picked " + inQuotes(answer));
    return answer;
}

// This only records the answer; the loop waiting in dialog() sees it at its next check and
// returns. The caption must match a button exactly, and a wrong one fails before anything is
// stored, so the dialog stays open.
void Desktop::answerDialog(const std::string& caption) {
    if (!dialog_) fail("no dialog is open to answer " + inQuotes(caption));
    auto buttons = dialogButtons(dialog_->kind);
    if (std::find(buttons.begin(), buttons.end(), caption) == buttons.end()) {
        std::string list;
        for (const auto& b : buttons) list += " " + inQuotes(b);
        fail("the " + std::string(dialogKindName(dialog_->kind)) + " dialog has no button " +
             inQuotes(caption) + "; its buttons are" + list);
    }
    dialogAnswer_ = caption;
}

}  // namespace quen
