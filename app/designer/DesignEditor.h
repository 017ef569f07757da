#pragma once
// One design file being edited: its document, the undo stack over it, and the file as it
// was read, so that a save over a file someone else changed meanwhile is refused.
#include <cstddef>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "app/designer/DesignDocument.h"
#include "app/designer/DesignHistory.h"
#include "host/desktop/Design.h"

namespace quen {

class ClassPalette;
class DesignKeyOrder;

class DesignEditor {
  public:
    // Reads the design file; fails naming it when it cannot be read or the loader refuses it.
    DesignEditor(std::filesystem::path file, const DesignKeyOrder& order,
                 const ClassPalette& classes);

    const std::filesystem::path& file() const { return file_; }
    // The classes its class adds place, once it moves to another desktop (its own palette).
    void useClasses(const ClassPalette& classes) { classes_ = &classes; }
    const DesignDocument& document() const { return doc_; }

    // The edits of one message, as one undo step. A design the loader would refuse after
    // them is refused with its reason, and the design stays as it was.
    void edit(const nlohmann::json& edits);
    bool undo();
    bool redo();
    std::size_t undoCount() const { return history_.undoCount(); }
    std::size_t redoCount() const { return history_.redoCount(); }
    bool dirty() const { return history_.dirty(); }

    // Writes the design in canonical text (atomically, the old file kept as NAME.json~).
    // Refused, naming the reason, when the file on disk is no longer the one read.
    void save();
    // True while the file on disk is the one read (or last saved).
    bool fileUnchanged() const;
    // Reads the file again, as it now is; the undo stack starts afresh.
    void reload();

    // The design as canonical text, and as the loader builds it.
    std::string text() const;
    Design design() const;
    // The designer's grid step in twips: the design's, else 15.
    int gridStep() const;

  private:
    void check() const;  // the loader's judgement of the document
    std::filesystem::path file_;
    const DesignKeyOrder& order_;
    const ClassPalette* classes_;
    std::string read_;  // the file's text as read or last written
    DesignDocument doc_;
    DesignHistory history_;
};

}  // namespace quen
