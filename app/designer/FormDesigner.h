#pragma once
// A form in design mode: its objects are rebuilt from the design being edited, with no
// method bound and no event raised, each carrying the id of its design node; the snapshot
// shows each object's design record and the form's design state. The first designer of a
// form file holds its lock and edits; another only looks.
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "app/designer/DesignEditor.h"
#include "app/designer/DesignLocks.h"

namespace quen {

class ClassPalette;
class DesignKeyOrder;
class OpenForm;

struct DesignSetup {
    const DesignKeyOrder& order;
    const ClassPalette& classes;
    DesignLocks& locks;
    std::string holder;  // who designs, as the second designer is told
};

class FormDesigner {
  public:
    // Takes the form into design mode. Fails when the form has no design file, or its
    // design file lies outside the folder of the alias it was opened from (a link out of it).
    FormDesigner(OpenForm& form, const std::filesystem::path& aliasDir, const DesignSetup& setup);
    ~FormDesigner();
    FormDesigner(const FormDesigner&) = delete;
    FormDesigner& operator=(const FormDesigner&) = delete;

    // A design message's op: "edit" (its "edits"), "undo", "redo", "save", "reload". A
    // refused one is shown in the design entry as "refused", with a serial of its own.
    void handle(const nlohmann::json& message);
    // Saves when asked; fails with the reason when the save is refused.
    void saveIfAsked(bool save);

    bool readOnly() const { return !lock_; }
    const DesignEditor& editor() const { return editor_; }
    // The form's "design" entry of the snapshot: what changes as the design is edited.
    nlohmann::json entry() const;
    // Its "designPalette" entry, which stays while the form is designed and so is sent once:
    // the record each kind places and the classes of the class form.
    nlohmann::json palette() const;

  private:
    void show();
    void refuse(const std::string& why);
    OpenForm& form_;
    DesignSetup setup_;
    DesignEditor editor_;
    std::unique_ptr<DesignLocks::Held> lock_;
    std::string holder_;  // who holds the lock
    std::string paletteText_;
    std::string saveError_;
    std::string refused_;
    int refusals_ = 0;
};

}  // namespace quen
