#pragma once
// One browser session of quen serve: its own desktop, run on a thread of its own, fed by its
// input queue and read through its snapshot feed. The desktop stays single-threaded: other
// threads reach it only through the queue (input, and tasks run on its thread) and the feed.
// Of the page tabs the session may be open in, the one whose stream attached last drives it;
// the others are refused.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "app/sessions/SnapshotFeed.h"
#include "app/sessions/WebInput.h"

namespace quen {

class Session {
  public:
    // Runs the desktop on the session's thread until the input is shut down. It says once,
    // through ready(), whether the desktop could be set up ("" when it could).
    using Runner = std::function<void(Session& session)>;

    // serial: the session's number in the log, which unlike its id gives nothing away.
    Session(std::string id, std::int64_t nowMs, std::uint64_t serial = 0);
    ~Session();  // shuts the input down and waits for the thread
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    const std::string& id() const { return id_; }
    std::uint64_t serial() const { return serial_; }
    // Who logged in to the session; "" for the one shared person of the tokened address.
    std::string person() const;
    // Set once, as the person logs in: their desktop's record locks are held in their name,
    // and a designer's desktop may design its forms.
    void setPerson(std::string name, bool designer = false);
    // The client address the session was opened from, as the server knows its client.
    std::string address() const;
    void setAddress(std::string address);
    WebInput& input() { return input_; }
    SnapshotFeed& feed() { return feed_; }

    // Starts the thread. waitReady() blocks until the runner said how the setup went.
    void start(Runner runner);
    void ready(std::string failure);
    std::string waitReady();

    // A tab's stream attaches: that tab drives the session from now on, the one before it
    // is superseded. Returns the stream's reader ticket of the feed.
    std::uint64_t attach(std::string tab);
    bool drivenBy(std::string_view tab) const;
    // A tab's stream ended (the page closed, reloaded or lost its connection), at nowMs.
    void detach(std::int64_t nowMs);
    // How long no page has had a stream open, at nowMs; -1 while one has, or before any did.
    std::int64_t pageGoneFor(std::int64_t nowMs) const;
    // Whether the page's absence was told since the last stream ended; marks it told.
    bool tellPageGone() { return !goneTold_.exchange(true); }

    // The time of the last input or attach, on the sessions' clock.
    void touch(std::int64_t nowMs) { active_ = nowMs; }
    std::int64_t lastActive() const { return active_; }

    // Ends the session: the streams are told, then on the desktop's thread every form is
    // closed as a person closing it would, and the desktop stops. Returns at once.
    // reason: what the page is told ("restarting" when the server drains for a stop).
    void end(std::string reason = {});
    bool finished() const { return finished_; }
    // Asks the desktop, between its inputs, whether a person has an edit open on it; until it
    // has answered, the session counts as editing.
    void askEditing();
    bool editing() const { return editing_; }
    // Another desktop committed a change to a table this one shows: between inputs this one
    // catches up with what the desktops of the process wrote, once however often it is told
    // before it gets round to it, and at most once in each kCatchUpGap. Any thread.
    void tablesChanged();
    static constexpr std::chrono::milliseconds kCatchUpGap{200};

  private:
    std::string id_;
    std::uint64_t serial_;
    WebInput input_;
    SnapshotFeed feed_;
    mutable std::mutex mutex_;
    std::string tab_;  // the tab that drives the session; none before a stream attached
    std::string person_;
    std::string address_;
    std::atomic<std::int64_t> active_;
    int streams_ = 0;           // the streams attached and not yet ended, under the mutex
    std::int64_t goneAt_ = -1;  // when the last of them ended; -1 while one is open
    std::atomic<bool> goneTold_ = true;
    std::promise<std::string> ready_;
    bool said_ = false;
    std::atomic<bool> finished_ = false;
    std::atomic<bool> editing_ = true;
    std::atomic<bool> catchingUp_ = false;
    std::atomic<std::chrono::steady_clock::time_point> lastCatchUp_{};
    std::thread thread_;
};

}  // namespace quen
