#pragma once
// The browser sessions of quen serve, by their secret ids: made when the tokened address
// admits a browser, ended when idle too long. Used from the server's thread and the main
// thread alike.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "app/sessions/Session.h"

namespace quen {

class Clock;
class ServerLog;

struct SessionLimits {
    std::size_t maxSessions = 64;
    std::int64_t idleMs = 60 * 60 * 1000;  // a session without input that long is ended
    // A session whose page has had no stream open that long is told so (onPageGone).
    std::int64_t pageGraceMs = 30 * 1000;
};

class Sessions {
  public:
    // runner sets up and runs each session's desktop on its thread; without one, sessions
    // have no desktop and their input waits for whoever takes it.
    Sessions(const Clock& clock, SessionLimits limits, Session::Runner runner);
    ~Sessions();

    // Makes a session before anyone asks, so that its desktop is set up by the time the
    // first browser comes; returns how the setup went ("" when it could be set up).
    std::string prepare();
    // A new session for the person ("" for the shared person of the tokened address), a
    // designer or not, whose browser is at the client address, or none when as many are open
    // as may be.
    std::shared_ptr<Session> open(std::string person = {}, std::string address = {},
                                  bool designer = false);
    // Ends the session of that id at once, as a logout does; false when none was open. why:
    // for the log.
    bool end(std::string_view id, std::string why = "logout");
    // The session of that id, or none.
    std::shared_ptr<Session> find(std::string_view id) const;
    std::size_t count() const;
    // The session was used now: input, or a page attached.
    void touch(Session& session) const;
    // A stream of the session's page ended now.
    void streamEnded(Session& session) const;
    std::size_t limit() const { return limits_.maxSessions; }

    // Every session's feed tells listener of its changes, from whichever thread made them.
    void onFeedChange(std::function<void(const SnapshotFeed*)> listener);
    // Where the sessions' starts and ends are logged; set before the first opens.
    void setLog(ServerLog* log) { log_ = log; }
    // Runs on the desktop of each session whose page has been gone for the grace time, once
    // for each time it goes (what it held for the person, such as a form's design, it lets
    // go of); set before the first session opens.
    void onPageGone(std::function<void(Desktop&)> task) { pageGone_ = std::move(task); }
    // Ends the sessions idle longer than the limit, tells those whose page is gone, and lets
    // go of those whose desktop stopped.
    void endIdle();
    // Closes every feed, so that every stream says the server stops.
    void closeFeeds();

    // The server stops soon: no session opens from now on, and every open page is warned.
    void drain(const std::string& warning);
    bool draining() const;
    // How many sessions had an edit open when last asked (one not yet answered counts), and
    // asks them again.
    std::size_t editsOpen();
    // What a page is told when its session ends for a restart.
    static constexpr const char* kRestarting = "restarting";
    // Ends every open session, telling its page why.
    void endAll(const std::string& reason);

  private:
    std::shared_ptr<Session> make();
    void listen(Session& session);
    // Ends the open session it names: the caller holds the lock.
    void endLocked(std::map<std::string, std::shared_ptr<Session>, std::less<>>::iterator it,
                   const std::string& why, const std::string& reason = {});
    void logged(const Session& session, const char* event, const std::string& why = {}) const;

    const Clock& clock_;
    SessionLimits limits_;
    Session::Runner runner_;
    mutable std::mutex mutex_;
    std::function<void(const SnapshotFeed*)> listener_;
    std::function<void(Desktop&)> pageGone_;
    std::shared_ptr<Session> spare_;
    std::map<std::string, std::shared_ptr<Session>, std::less<>> open_;
    std::vector<std::shared_ptr<Session>> ending_;
    bool draining_ = false;
    ServerLog* log_ = nullptr;
    std::atomic<std::uint64_t> made_ = 0;
};

}  // namespace quen
