#pragma once
// A form in design mode: its objects are rebuilt from the design being edited, with no
// method bound and no event raised, each carrying the id of its design node; the snapshot
// shows each object's design record and the form's design state. The first designer of a
// form file holds its lock and edits; another only looks.
#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "app/designer/DesignEditor.h"
#include "app/designer/DesignLocks.h"

namespace quen {

class ClassPalette;
class Desktop;
class DesignChecker;
class DesignKeyOrder;
class Object;
class OpenForm;

struct DesignSetup {
    const DesignKeyOrder& order;
    const ClassPalette& classes;
    DesignLocks& locks;
    std::string holder;  // who designs, as the second designer is told
    // What finds the design's faults, asked for as design mode begins; without it, or when
    // it gives none, the design entry has no findings.
    std::function<const DesignChecker*()> checker = nullptr;
    // Runs a task on the desktop's thread, later; false once it no longer runs. Without it,
    // the desktop's designs cannot be parked for their person from another session.
    std::function<bool(std::function<void(Desktop&)>)> post = nullptr;
};

class FormDesigner {
  public:
    // Takes the form into design mode, with the design its holder parked if they left one
    // (ParkedDesigns). Fails when the form has no design file, or its design file lies
    // outside the folder of the alias it was opened from (a link out of it).
    FormDesigner(OpenForm& form, const std::filesystem::path& aliasDir, const DesignSetup& setup);
    // The design file of the form, as a canonical path; fails as the constructor does.
    static std::filesystem::path fileOf(const OpenForm& form,
                                        const std::filesystem::path& aliasDir);
    ~FormDesigner();
    FormDesigner(const FormDesigner&) = delete;
    FormDesigner& operator=(const FormDesigner&) = delete;

    // A design message's op: "edit" (its "edits"), "undo", "redo", "save", "reload". A
    // refused one is shown in the design entry as "refused", with a serial of its own.
    void handle(const nlohmann::json& message);
    // Saves when asked; fails with the reason when the save is refused.
    void saveIfAsked(bool save);

    bool readOnly() const { return !lock_; }
    const DesignEditor& editor() const { return *editor_; }
    // The design as it stands, with its undo history, for its holder to take up again; the
    // designer is then dropped, which gives the lock back.
    std::unique_ptr<DesignEditor> takeEditor() { return std::move(editor_); }
    // The form's "design" entry of the snapshot: what changes as the design is edited.
    nlohmann::json entry() const;
    // Its "designTables" entry, read once as design mode begins: the tables of the desktop's
    // aliases by ":Alias:Name", each with its columns, that a field or table frame binds to.
    const nlohmann::json& tables() const { return tables_; }
    // Its "designPalette" entry, which stays while the form is designed and so is sent once:
    // the record each kind places and the classes of the class form.
    nlohmann::json palette() const;

  private:
    void show();
    void findFaults(const Object& page);
    void refuse(const std::string& why);
    OpenForm& form_;
    DesignSetup setup_;
    std::unique_ptr<DesignEditor> editor_;
    std::unique_ptr<DesignLocks::Held> lock_;
    std::string holder_;  // who holds the lock
    const DesignChecker* checker_ = nullptr;
    std::string paletteText_;
    nlohmann::json tables_;
    std::string tablesText_;
    nlohmann::json tabStops_;  // the ids of what Tab stops at, in the running form's order
    nlohmann::json findings_;  // as the checker found them after the last change
    int errors_ = 0;           // how many of them are errors
    int saves_ = 0;
    int errorsSaved_ = 0;  // the errors of the design last saved
    std::string saveError_;
    std::string refused_;
    int refusals_ = 0;
};

}  // namespace quen
