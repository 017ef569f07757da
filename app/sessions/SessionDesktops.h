#pragma once
// The desktops of quen serve's sessions, each run on its session's own thread: set up as the
// program sets up every desktop, fed by the session's input, publishing to its feed, told when
// another desktop wrote to a table it shows, and showing the module until the session ends.
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "app/sessions/Session.h"
#include "host/core/Forward.h"
#include "host/tables/AliasTarget.h"

namespace quen {

class ServerCounts;
class ServerLog;

struct SessionDesktopSetup {
    std::string module;                                        // opened on every desktop
    std::function<void(Desktop&)> setupDesktop;                // the modules and aliases, first
    std::vector<std::pair<std::string, AliasTarget>> aliases;  // then these
    // Made once the module opened, kept while the desktop runs and dropped as it stops, on
    // the desktop's thread: what the server adds to each desktop (its designer), which may
    // post tasks to the desktop through its session's input.
    std::function<std::shared_ptr<void>(Desktop&, Session&)> beside;
    // Where each desktop counts its inputs, refused locks and failures; none: nowhere.
    std::shared_ptr<ServerCounts> counts;
    // Where each desktop logs its refused locks, store failures, reloaded designs and
    // failures that nothing caught; none: failures go to stderr as the desktop writes them.
    std::shared_ptr<ServerLog> log;
};

class SessionDesktops {
  public:
    explicit SessionDesktops(SessionDesktopSetup setup) : setup_(std::move(setup)) {}

    // Sets up the session's desktop and runs it until the session ends; says through the
    // session's ready() whether the module opened.
    void run(Session& session);
    // run, as the sessions take their runner.
    Session::Runner runner() {
        return [this](Session& session) { run(session); };
    }

    // Where the last desktop set up found the forms and the pictures; empty before any was.
    std::filesystem::path formsDir() const;
    std::filesystem::path picturesDir() const;
    // The stores the desktops' tables are in: those of the default alias and the Quen
    // directory of the last desktop set up, and the command line's aliases.
    std::vector<AliasTarget> storeTargets() const;

  private:
    const SessionDesktopSetup setup_;
    mutable std::mutex mutex_;  // guards the folders, found on the desktops' threads
    std::filesystem::path forms_;
    std::filesystem::path pictures_;
    std::vector<AliasTarget> stores_;
};

}  // namespace quen
