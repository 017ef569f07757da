/*
 * Connects one desktop's thread with the server threads that steer it. Work for the desktop is
 * posted to the input queue and runs on its own thread, while the person, address, driving tab and
 * stream count sit under a mutex and the simple flags are atomics. The runner reports its setup
 * once through ready(), which waitReady() blocks on.
 */
#include "app/sessions/Session.h"

#include "host/core/Failure.h"
#include "host/desktop/Desktop.h"
#include "host/desktop/OpenForm.h"

namespace quen {

Session::Session(std::string id, std::int64_t nowMs, std::uint64_t serial)
    : id_(std::move(id)), serial_(serial), active_(nowMs) {}

Session::~Session() {
    // Must come before the join: the runner goes on until the input is shut down.
    input_.shutdown();
    if (thread_.joinable()) thread_.join();
}

void Session::start(Runner runner) {
    thread_ = std::thread([this, runner = std::move(runner)] {
        runner(*this);
        // Counts only if the runner returned without reporting; otherwise waitReady() would block
        // for good.
        ready("the desktop stopped before it was set up");
        finished_ = true;
    });
}

void Session::ready(std::string failure) {
    std::lock_guard lock(mutex_);
    // The first answer wins, as setting a promise twice throws.
    if (std::exchange(said_, true)) return;
    ready_.set_value(std::move(failure));
}

std::string Session::waitReady() {
    return ready_.get_future().get();
}

std::string Session::person() const {
    std::lock_guard lock(mutex_);
    return person_;
}

void Session::setPerson(std::string name, bool designer) {
    {
        std::lock_guard lock(mutex_);
        person_ = name;
    }
    input_.post([name = std::move(name), designer](Desktop& desktop) {
        desktop.setPerson(name);
        desktop.setMayDesign(designer);
    });
}

std::string Session::address() const {
    std::lock_guard lock(mutex_);
    return address_;
}

void Session::setAddress(std::string address) {
    std::lock_guard lock(mutex_);
    address_ = std::move(address);
}

std::uint64_t Session::attach(std::string tab) {
    std::lock_guard lock(mutex_);
    tab_ = std::move(tab);
    ++streams_;
    goneAt_ = -1;
    goneTold_ = false;
    return feed_.attach();
}

void Session::detach(std::int64_t nowMs) {
    std::lock_guard lock(mutex_);
    // On a reload the new stream may attach before the old one ends: the count goes 2, then 1, and
    // the page is not taken as gone.
    if (streams_ > 0 && --streams_ == 0) goneAt_ = nowMs;
}

std::int64_t Session::pageGoneFor(std::int64_t nowMs) const {
    std::lock_guard lock(mutex_);
    // Before the first attach the count is 0 too, but goneAt_ is still -1, so the answer is -1.
    return streams_ == 0 && goneAt_ >= 0 ? nowMs - goneAt_ : -1;
}

bool Session::drivenBy(std::string_view tab) const {
    std::lock_guard lock(mutex_);
    return !tab_.empty() && tab == tab_;
}

void Session::tablesChanged() {
    if (catchingUp_.exchange(true)) return;
    // Writes by many people at once would otherwise make every other desktop redraw after
    // each one; a person sees them together, a fraction of a second later.
    input_.postAt(lastCatchUp_.load() + kCatchUpGap, [this](Desktop& desktop) {
        // Cleared before catching up, so a change told meanwhile posts another round instead of
        // being lost.
        catchingUp_ = false;
        lastCatchUp_ = std::chrono::steady_clock::now();
        desktop.catchUpData(false);
    });
}

void Session::askEditing() {
    input_.post([this](Desktop& desktop) { editing_ = desktop.editing(); });
}

void Session::end(std::string reason) {
    feed_.close(std::move(reason));
    input_.post([this](Desktop& desktop) {
        // No input comes any more: a question asked while closing is not waited on.
        input_.shutdown();
        try {
            desktop.closeEveryForm();
        } catch (const Failure& f) {
            desktop.reportFailure("closing the ended session", f);
        }
    });
}

}  // namespace quen
