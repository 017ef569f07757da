#pragma once
// The forms one desktop designs, found by their titles: design messages from the page enter
// design mode on a form, work on it, and leave it, reopening the form from its saved design.
// Everything runs on the desktop's thread. Dropping it leaves every form it designs and
// gives their locks back, as a session's end does.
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

  private:
    struct Designed {
        OpenForm* form;
        std::unique_ptr<FormDesigner> designer;
    };
    Desktop& desktop_;
    DesignSetup setup_;
    std::vector<Designed> forms_;
};

}  // namespace quen
