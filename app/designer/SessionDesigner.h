#pragma once
// The forms one desktop designs, found by their titles: design messages from the page enter
// design mode on a form, work on it, and leave it, reopening the form from its saved design.
// Everything runs on the desktop's thread. Dropping it leaves every form it designs and
// gives their locks back, as a session's end does.
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/designer/FormDesigner.h"

namespace quen {

class Desktop;

class SessionDesigner {
  public:
    SessionDesigner(Desktop& desktop, DesignSetup setup);
    ~SessionDesigner();
    SessionDesigner(const SessionDesigner&) = delete;
    SessionDesigner& operator=(const SessionDesigner&) = delete;

    // A message {"op": ..., "title": T, ...}: "enter", "leave" (with "save"), or an op of
    // the form's designer. Fails naming the reason when no open form has the title, the
    // form is not in design mode (or cannot enter it), or a leave's save is refused (the
    // form then stays in design mode).
    void handle(const nlohmann::json& message);
    // The designer of the desktop; null when it has none.
    static SessionDesigner* of(const Desktop& desktop);
    // The designer of the open form of that title; null when it is not being designed.
    FormDesigner* designing(const std::string& title) const;

    // The page is gone: each form this desktop holds the design of leaves design mode, its
    // design parked for its person (ParkedDesigns) and its lock given back for others.
    void pageGone();
    // Parks the design of that file (a canonical path) as pageGone does, when this desktop
    // holds it: its person came back in another session.
    void park(const std::filesystem::path& file);

  private:
    struct Designed {
        OpenForm* form;
        std::unique_ptr<FormDesigner> designer;
    };
    // The person the desktop designs for: who logged in, else the setup's holder.
    std::string person() const;
    void enter(const std::string& title);
    // Leaves design mode on the form it points at, reopening it from its saved design.
    void leave(std::vector<Designed>::iterator it);
    Desktop& desktop_;
    DesignSetup setup_;
    std::vector<Designed> forms_;
};

}  // namespace quen
