/*
 * Keeps sessions in three places under one mutex: a spare made ahead, the open ones by id, and
 * those told to end whose desktop may still be stopping. open takes the spare or makes a session
 * and enters it in the map; end, endIdle and endAll go through endLocked, which moves it to the
 * ending list, and endIdle lets go of it once it has finished. Setting up a desktop and joining
 * its thread are slow, so both happen with the mutex free. The mutex is taken before a feed's own
 * lock, so a feed listener must not call back into the methods that lock here.
 */
#include "app/sessions/Sessions.h"

#include "app/sessions/ServerLog.h"
#include "app/sessions/WebGuard.h"
#include "host/core/Clock.h"

namespace quen {

Sessions::Sessions(const Clock& clock, SessionLimits limits, Session::Runner runner)
    : clock_(clock), limits_(limits), runner_(std::move(runner)) {}

Sessions::~Sessions() {
    // Each session's end waits for its desktop, outside the lock, which a desktop may want.
    std::shared_ptr<Session> spare;
    std::map<std::string, std::shared_ptr<Session>, std::less<>> open;
    std::vector<std::shared_ptr<Session>> ending;
    // Declared last and so destroyed first: the mutex is free again before the three locals above
    // drop their sessions.
    std::lock_guard lock(mutex_);
    spare.swap(spare_);
    open.swap(open_);
    ending.swap(ending_);
}

std::shared_ptr<Session> Sessions::make() {
    // 256 random bits: the id is all a browser shows to be its session's.
    auto session = std::make_shared<Session>(makeToken() + makeToken(), clock_.nowMs(), ++made_);
    listen(*session);
    if (runner_) session->start(runner_);
    return session;
}

void Sessions::listen(Session& session) {
    SnapshotFeed* feed = &session.feed();
    feed->onChange(listener_ ? [listener = listener_, feed] { listener(feed); }
                             : std::function<void()>());
}

std::string Sessions::prepare() {
    auto session = make();
    // Waits without the lock, so that other callers go on meanwhile. A session whose setup failed
    // is not kept as the spare.
    std::string failure = session->waitReady();
    std::lock_guard lock(mutex_);
    if (failure.empty()) spare_ = std::move(session);
    return failure;
}

std::shared_ptr<Session> Sessions::open(std::string person, std::string address, bool designer) {
    std::shared_ptr<Session> session;
    {
        std::lock_guard lock(mutex_);
        if (draining_ || open_.size() >= limits_.maxSessions) return nullptr;
        // The move leaves spare_ null, so a second caller cannot get the same session.
        session = std::move(spare_);
    }
    if (!session) session = make();
    if (!person.empty()) session->setPerson(std::move(person), designer);
    session->setAddress(std::move(address));
    // A spare was given the time of its making, which may be long ago; its idle time has to count
    // from the opening.
    session->touch(clock_.nowMs());
    logged(*session, "session.start");
    std::lock_guard lock(mutex_);
    open_.emplace(session->id(), session);
    return session;
}

bool Sessions::end(std::string_view id, std::string why) {
    std::lock_guard lock(mutex_);
    auto it = open_.find(id);
    if (it == open_.end()) return false;
    endLocked(it, why);
    return true;
}

// Erases the entry, so the caller's iterator is dead afterwards and endIdle steps past it first.
// The ending list takes over the hold, because dropping the last one here would join the desktop's
// thread under the lock.
void Sessions::endLocked(std::map<std::string, std::shared_ptr<Session>, std::less<>>::iterator it,
                         const std::string& why, const std::string& reason) {
    logged(*it->second, "session.end", why);
    it->second->end(reason);
    ending_.push_back(std::move(it->second));
    open_.erase(it);
}

void Sessions::logged(const Session& session, const char* event, const std::string& why) const {
    if (!log_) return;
    // An empty why means a start, so whoever ends a session must give a word for it.
    const bool start = why.empty();
    std::vector<ServerLog::Field> fields = {
        {"session", std::to_string(session.serial()), true},
        {"person", session.person()},
        {"address", session.address()},
    };
    if (!start) fields.push_back({"why", why});
    log_->write(
        event,
        "quen serve: session " + std::to_string(session.serial()) + (start ? " started" : " ended"),
        fields);
}

std::shared_ptr<Session> Sessions::find(std::string_view id) const {
    std::lock_guard lock(mutex_);
    auto it = open_.find(id);
    return it == open_.end() ? nullptr : it->second;
}

std::size_t Sessions::count() const {
    std::lock_guard lock(mutex_);
    return open_.size();
}

void Sessions::touch(Session& session) const {
    session.touch(clock_.nowMs());
}

void Sessions::streamEnded(Session& session) const {
    session.detach(clock_.nowMs());
}

void Sessions::onFeedChange(std::function<void(const SnapshotFeed*)> listener) {
    std::lock_guard lock(mutex_);
    listener_ = std::move(listener);
    // A feed holds its own copy of the listener, so sessions made earlier have to be given the new
    // one too.
    if (spare_) listen(*spare_);
    for (auto& [id, session] : open_) listen(*session);
    for (auto& session : ending_) listen(*session);
}

void Sessions::endIdle() {
    std::vector<std::shared_ptr<Session>> gone;
    {
        std::lock_guard lock(mutex_);
        std::int64_t now = clock_.nowMs();
        for (auto it = open_.begin(); it != open_.end();) {
            // With the default limit of 3,600,000 ms, a session last used 3,599,999 ms ago stays
            // and one at exactly 3,600,000 is ended.
            if (now - it->second->lastActive() < limits_.idleMs) {
                Session& s = *it->second;
                if (pageGone_ && s.pageGoneFor(now) >= limits_.pageGraceMs && s.tellPageGone())
                    s.input().post(pageGone_);
                ++it;
                continue;
            }
            endLocked(it++, "idle");
        }
        // The last hold on a stopped session is let go outside the lock: it joins the thread.
        for (auto it = ending_.begin(); it != ending_.end();) {
            // Without a runner no desktop was started, so there is no finish to wait for.
            if (!(*it)->finished() && runner_) {
                ++it;
                continue;
            }
            gone.push_back(std::move(*it));
            it = ending_.erase(it);
        }
    }
}

void Sessions::closeFeeds() {
    std::lock_guard lock(mutex_);
    if (spare_) spare_->feed().close();
    for (auto& [id, session] : open_) session->feed().close();
    for (auto& session : ending_) session->feed().close();
}

void Sessions::drain(const std::string& warning) {
    std::lock_guard lock(mutex_);
    draining_ = true;
    for (auto& [id, session] : open_) {
        session->feed().warn(warning);
        session->askEditing();
    }
}

bool Sessions::draining() const {
    std::lock_guard lock(mutex_);
    return draining_;
}

std::size_t Sessions::editsOpen() {
    std::lock_guard lock(mutex_);
    std::size_t editing = 0;
    for (auto& [id, session] : open_) {
        // Takes the answer to the previous question before asking anew, since a question not yet
        // answered counts as an open edit.
        editing += session->editing();
        session->askEditing();
    }
    return editing;
}

void Sessions::endAll(const std::string& reason) {
    std::lock_guard lock(mutex_);
    while (!open_.empty()) endLocked(open_.begin(), reason.empty() ? "stop" : "restart", reason);
}

}  // namespace quen
