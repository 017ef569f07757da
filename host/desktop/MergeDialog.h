#pragma once
// The words of the merge dialog (Desktop::mergeDialog): the host's own texts, kept as rows
// of the message table (":Quen:Message", found by DialogId) beside the wording of the host's
// error dialogs, so that a translated table translates them too.
#include <string>

namespace quen {

class Desktop;

struct MergeWords {
    std::string title, text;  // of the dialog, a post's or a delete's
    // The columns: the field, the value the person began from (for a delete: saw), theirs,
    // the stored one and the merged one.
    std::string field, began, mine, stored, result;
    // A field both changed: its answers, and what it says while unanswered.
    std::string keep, take, asked;
    std::string post, cancel;  // the buttons: post the merge (delete the record), cancel
};

// The words for a post's merge or a delete's question. A row the table lacks reads as its
// DialogId, and the lack is reported, so that the dialog still works.
MergeWords mergeWords(Desktop& desktop, bool deleting);

}  // namespace quen
