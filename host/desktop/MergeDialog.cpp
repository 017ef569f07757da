/*
 * Gathers the words of the merge dialog from the message table, one row per DialogId, and reports
 * the rows it lacks together.
 */
#include "host/desktop/MergeDialog.h"

#include "host/core/Failure.h"
#include "host/core/Quoted.h"
#include "host/desktop/Desktop.h"
#include "host/tables/MessageTable.h"

namespace quen {

MergeWords mergeWords(Desktop& desktop, bool deleting) {
    std::string lacking;
    auto row = [&](const char* id) -> std::shared_ptr<const MessageRow> {
        try {
            // A null result and a thrown Failure end alike: the id is noted as lacking and the
            // words read as the id.
            if (auto found = desktop.messageTable().find(desktop, id, false, 0)) return found;
        } catch (const Failure&) {
            // Reported below with the others, once.
        }
        // With MergeKeep and MergeTake both lacking, this builds "MergeKeep, MergeTake".
        lacking += (lacking.empty() ? "" : ", ") + std::string(id);
        return std::make_shared<const MessageRow>(MessageRow{"I", id, id});
    };
    auto title = [&](const char* id) { return row(id)->title; };
    MergeWords w;
    // The one row used for both its title and its text; the others give only a title.
    auto dialog = row(deleting ? "MergeDelete" : "MergeRecord");
    w.title = dialog->title;
    w.text = dialog->text;
    w.field = title("MergeField");
    w.began = title(deleting ? "MergeSaw" : "MergeBegan");
    w.mine = title("MergeMine");
    w.stored = title("MergeStored");
    w.result = title("MergeResult");
    w.keep = title("MergeKeep");
    w.take = title("MergeTake");
    w.asked = title("MergeAsked");
    w.post = title(deleting ? "MergeDeleteNow" : "MergePost");
    w.cancel = title("MergeCancel");
    // Comes after the last look-up, since each one may still add to the list.
    if (!lacking.empty())
        desktop.reportFailure("the merge dialog",
                              Failure("the message table " + inQuotes(":Quen:Message") +
                                      " has no row for " + lacking));
    return w;
}

}  // namespace quen
