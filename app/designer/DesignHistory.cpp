/*
 * Steps before done_ can be undone and those from it on redone; a push drops the undone ones and,
 * past the limit, the oldest.
 */
#include "app/designer/DesignHistory.h"

namespace quen {

void DesignHistory::push(std::unique_ptr<DesignStep> step) {
    steps_.resize(done_);
    if (saved_ && *saved_ > done_) saved_.reset();
    steps_.push_back(std::move(step));
    ++done_;
    if (steps_.size() > kMaxSteps) {
        steps_.pop_front();
        --done_;
        // A document saved before the dropped step can no longer be reached by undoing.
        if (saved_) saved_ = *saved_ == 0 ? std::nullopt : std::optional(*saved_ - 1);
    }
}

bool DesignHistory::undo(DesignDocument& doc) {
    if (done_ == 0) return false;
    steps_[--done_]->undo(doc);
    return true;
}

bool DesignHistory::redo(DesignDocument& doc) {
    if (done_ == steps_.size()) return false;
    steps_[done_++]->redo(doc);
    return true;
}

}  // namespace quen
