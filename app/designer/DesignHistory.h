#pragma once
// The undo stack of a design: one step per message, the steps undone kept for redo until
// the next edit. It knows the step the file was saved at, so that unsaved is a comparison.
#include <cstddef>
#include <deque>
#include <memory>
#include <optional>

#include "app/designer/DesignCommand.h"

namespace quen {

class DesignHistory {
  public:
    // At most this many steps are kept; the oldest goes first.
    static constexpr std::size_t kMaxSteps = 1000;

    // Keeps a step that was just done; the steps undone before it are gone.
    void push(std::unique_ptr<DesignStep> step);
    // False when there is nothing to undo (redo).
    bool undo(DesignDocument& doc);
    bool redo(DesignDocument& doc);

    std::size_t undoCount() const { return done_; }
    std::size_t redoCount() const { return steps_.size() - done_; }
    // Where the document now stands is where it was saved (or read).
    void markSaved() { saved_ = done_; }
    bool dirty() const { return saved_ != done_; }

  private:
    std::deque<std::unique_ptr<DesignStep>> steps_;
    std::size_t done_ = 0;
    std::optional<std::size_t> saved_ = 0;  // none once the saved state cannot come back
};

}  // namespace quen
