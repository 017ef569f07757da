// Modal dialogs, the text dialog and pop-up menus: each runs a nested loop until answered.
#include <algorithm>
#include <cctype>

#include "host/core/Quoted.h"
#include "host/desktop/Desktop.h"
#include "host/desktop/MergeDialog.h"
#include "host/tables/MessageTable.h"
#include "host/tables/RecordMerge.h"

namespace quen {

// Each question is placed in dialog_ or menu_, then runUntil handles input until the matching
// slot, dialogAnswer_ or menuAnswer_, holds a value. That value is set by input handled inside the
// loop: answerDialog and answerMerge check it here, while keys, menu picks and text edits set it
// from the input code. One question can open over another, so awaitAnswer and popupMenu put the
// outer question aside and bring it back on leaving. Questions and answers also go to transcript_
// as they happen.
void Desktop::setStatus(std::string text) {
    status_ = std::move(text);
    transcript_.add("status " + inQuotes(status_));
}

std::string Desktop::dialog(DialogKind kind, const std::string& title, const std::string& text) {
    transcript_.add(std::string("dialog ") + dialogKindName(kind) + " " + inQuotes(title) + " " +
                    inQuotes(text));
    std::string answer = awaitAnswer(OpenDialog{kind, title, text});
    // Stop and Info have nothing to decide, so their callers get an empty string whichever button
    // closed them.
    if (kind == DialogKind::Stop || kind == DialogKind::Info) return "";
    return answer;
}

std::string Desktop::awaitAnswer(OpenDialog shown) {
    const std::string awaiting = std::string("an answer to the ") + dialogKindName(shown.kind) +
                                 " dialog " + inQuotes(shown.title);
    auto outer = std::move(dialog_);
    auto outerAnswer = std::move(dialogAnswer_);
    // Dialogs and menus draw on one counter, so a nested one gets a new serial and the outer one
    // returns with the serial it had.
    shown.serial = ++overlaysShown_;
    dialog_ = std::move(shown);
    // A moved-from optional still holds a value, so without this reset runUntil would find an
    // answer at once and never wait.
    dialogAnswer_.reset();
    // The destructor also runs when runUntil throws, as it does when the input runs out, so the
    // outer dialog comes back on that path too.
    struct Restore {
        Desktop& d;
        std::optional<OpenDialog> dialog;
        std::optional<std::string> answer;
        ~Restore() {
            d.dialog_ = std::move(dialog);
            d.dialogAnswer_ = std::move(answer);
        }
    } restore{*this, std::move(outer), std::move(outerAnswer)};
    runUntil([this] { return dialogAnswer_.has_value(); }, awaiting);
    // The answer is taken out here because restore overwrites dialogAnswer_ when the function
    // returns.
    std::string answer = std::move(*dialogAnswer_);
    transcript_.add("answer " + answer);
    return answer;
}

namespace {

// A field's values as the transcript shows them.
std::string mergeLine(const RecordMerge::Field& f, bool deleting) {
    std::string line = "merge field " + f.name + " began " + inQuotes(f.began.asString());
    if (!deleting) line += " mine " + inQuotes(f.mine.asString());
    line += " stored " + inQuotes(f.stored.asString());
    if (!deleting) line += std::string(" ") + mergeSideName(f.side);
    return line;
}

}  // namespace

// The choices are made on the caller's merge while the loop runs, so a false result does not mean
// it is unchanged: a keep, take or edit made before the cancel has already been applied.
bool Desktop::mergeDialog(RecordMerge& merge) {
    MergeWords words = mergeWords(*this, merge.deleting());
    transcript_.add("dialog merge " + inQuotes(words.title) + " " + inQuotes(words.text));
    // The fields either side changed; the others are the same on every side.
    for (const auto& f : merge.fields())
        if (f.side != RecordMerge::Side::Same || f.stored != f.began)
            transcript_.add(mergeLine(f, merge.deleting()));
    OpenDialog shown{DialogKind::Merge, words.title, words.text};
    // A bare pointer is enough: this call does not return, and so the caller's merge stays alive,
    // until the dialog is gone.
    shown.merge = &merge;
    // The title and text were copied into shown above, so words can be moved from only now.
    shown.words = std::move(words);
    return awaitAnswer(std::move(shown)) == "post";
}

// Keep, take and edit leave dialogAnswer_ empty, so the dialog stays open for the next field; only
// post and cancel end the wait. A refused input is reported by the waiting loop, which then goes
// on.
void Desktop::answerMerge(const Input& in) {
    if (!dialog_ || !dialog_->merge) fail("no merge dialog is open to " + inQuotes(in.text));
    RecordMerge& merge = *dialog_->merge;
    if (in.text == "keep" || in.text == "take" || in.text == "edit") {
        const RecordMerge::Field& f = in.text == "keep"   ? merge.keep(in.field)
                                      : in.text == "take" ? merge.take(in.field)
                                                          : merge.edit(in.field, in.value);
        transcript_.add("merge " + in.text + " " + f.name +
                        (in.text == "edit" ? " " + inQuotes(in.value) : std::string()));
    } else if (in.text == "post") {
        if (!merge.ready())
            fail("the merge cannot be posted yet: both sides changed " + merge.asked() +
                 "; keep, take or edit each");
        dialogAnswer_ = "post";
    } else if (in.text == "cancel") {
        dialogAnswer_ = "cancel";
    } else {
        fail("a merge is answered with keep, take, edit, post or cancel, not " + inQuotes(in.text));
    }
}

void Desktop::errorDialog(int code, const std::string& reason) {
    std::string said = reason;
    // The cast to unsigned char matters because toupper is undefined for negative values, which
    // bytes beyond ASCII can be where char is signed.
    if (!said.empty())
        said[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(said[0])));
    std::shared_ptr<const MessageRow> row;
    try {
        row = messages_->find(*this, "", true, static_cast<std::int16_t>(code));
    } catch (const Failure& f) {
        reportFailure("the dialog for error " + std::to_string(code), f);
    }
    // The row is null both when the lookup failed and when it found nothing; either way the reason
    // is still shown, under a plain title.
    if (!row) {
        dialog(DialogKind::Stop, "Error", said);
        return;
    }
    dialog(row->type == "I" ? DialogKind::Info : DialogKind::Stop, row->title,
           row->text + "\n\n" + said);
}

MessageRow Desktop::hostText(std::string_view id) {
    try {
        if (auto found = messages_->find(*this, id, false, 0)) return *found;
        reportFailure("the host's texts", Failure("the message table " + inQuotes(":Quen:Message") +
                                                  " has no row for " + std::string(id)));
    } catch (const Failure& f) {
        reportFailure("the host's texts", f);
    }
    // With no row to be had, the id stands in as both title and text, so callers need no error
    // path of their own.
    return MessageRow{"I", std::string(id), std::string(id)};
}

bool Desktop::askYesNo(const std::string& title, const std::string& text) {
    return dialog(DialogKind::Question, title, text) == "Yes";
}

void Desktop::tell(const std::string& title, const std::string& text, bool failure) {
    dialog(failure ? DialogKind::Stop : DialogKind::Info, title, text);
}

bool Desktop::view(const std::string& title, std::string& text) {
    viewText_ = text;
    std::string answer = dialog(DialogKind::View, title, text);
    // The caller's text is replaced only on OK; any other answer leaves it as it was.
    if (answer != "OK") return false;
    text = viewText_;
    return true;
}

std::string Desktop::popupMenu(const std::vector<std::string>& items, int highlighted) {
    std::string line = "menu";
    for (const auto& i : items) line += " " + inQuotes(i);
    transcript_.add(line);
    auto outer = std::move(menu_);
    auto outerAnswer = std::move(menuAnswer_);
    menu_ = OpenMenu{items, mouse_.x, mouse_.y, 1, ++overlaysShown_};
    menu_->highlight(highlighted);
    // As in awaitAnswer, the moved-from slot must be emptied or the menu would end before anyone
    // chose.
    menuAnswer_.reset();
    struct Restore {
        Desktop& d;
        std::optional<OpenMenu> menu;
        std::optional<std::string> answer;
        ~Restore() {
            d.menu_ = std::move(menu);
            d.menuAnswer_ = std::move(answer);
        }
    } restore{*this, std::move(outer), std::move(outerAnswer)};
    runUntil([this] { return menuAnswer_.has_value(); }, "a choice from the pop-up menu");
    std::string answer = *menuAnswer_;
    // An empty answer is how a dismissal is told from a pick, and callers receive it as such.
    transcript_.add(answer.empty() ? "menu dismissed" : "picked " + inQuotes(answer));
    return answer;
}

void Desktop::answerDialog(const std::string& caption) {
    if (!dialog_) fail("no dialog is open to answer " + inQuotes(caption));
    // Merge answers must go through answerMerge, which refuses a post until the merge is ready.
    if (dialog_->merge) fail("a merge dialog is answered with merge post or merge cancel");
    auto buttons = dialogButtons(dialog_->kind);
    if (std::find(buttons.begin(), buttons.end(), caption) == buttons.end()) {
        std::string list;
        for (const auto& b : buttons) list += " " + inQuotes(b);
        fail("the " + std::string(dialogKindName(dialog_->kind)) + " dialog has no button " +
             inQuotes(caption) + "; its buttons are" + list);
    }
    // Storing the caption closes nothing by itself: the waiting loop sees it at its next test,
    // once this input has been handled.
    dialogAnswer_ = caption;
}

}  // namespace quen
