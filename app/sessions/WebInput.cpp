/*
 * Hands browser input and desktop work from HTTP threads to one host thread. The adding methods
 * store under mutex_ and then signal ready_; the host calls next(), which reports on the previous
 * input, runs the between-inputs work and lets take() wait. A call yields one input, or nothing
 * after tasks, a timeout or the shutdown. Callbacks and tasks run with mutex_ released, so they
 * can queue more.
 */
#include "app/sessions/WebInput.h"

#include <chrono>

#include "host/core/Failure.h"
#include "host/desktop/Desktop.h"

namespace quen {

bool WebInput::push(Input in) {
    {
        std::lock_guard lock(mutex_);
        if (closed_) return false;
        // Only the last entry can be replaced, so the order around clicks is kept: Move A, Move B,
        // LeftDown, Move C leaves B, LeftDown, C.
        if (in.kind == InputKind::Move && !queue_.empty() &&
            queue_.back().in.kind == InputKind::Move)
            queue_.back().in = std::move(in);
        else
            queue_.push_back({std::move(in), std::chrono::steady_clock::now()});
    }
    ready_.notify_one();
    return true;
}

bool WebInput::post(std::function<void(Desktop&)> task) {
    {
        std::lock_guard lock(mutex_);
        if (closed_) return false;
        tasks_.push_back(std::move(task));
    }
    ready_.notify_one();
    return true;
}

bool WebInput::postAt(std::chrono::steady_clock::time_point due,
                      std::function<void(Desktop&)> task) {
    {
        std::lock_guard lock(mutex_);
        if (closed_) return false;
        later_.push_back({due, std::move(task)});
    }
    // Signalled even though the task may not be due yet: the host may be asleep until a later time
    // and must work out its wake time again.
    ready_.notify_one();
    return true;
}

void WebInput::takeDue() {
    const auto now = std::chrono::steady_clock::now();
    std::erase_if(later_, [&](Later& l) {
        if (l.due > now) return false;
        tasks_.push_back(std::move(l.task));
        return true;
    });
}

void WebInput::shutdown() {
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
        // Only inputs are dropped; take() still runs what tasks_ holds before it looks at closed_.
        queue_.clear();
    }
    ready_.notify_all();
}

bool WebInput::isShutDown() const {
    std::lock_guard lock(mutex_);
    return closed_;
}

void WebInput::tellBusy(bool busy) {
    if (busy == busy_) return;
    busy_ = busy;
    if (onBusy_) onBusy_(busy);
}

std::optional<Input> WebInput::next(Desktop& desktop, std::string_view, std::int64_t timeoutMs) {
    // The host asks again once it has handled the input and published the snapshot after it.
    if (handling_ && onHandled_) onHandled_(std::chrono::steady_clock::now() - *handling_);
    handling_.reset();
    if (between_) between_(desktop);
    bool idle;
    {
        std::lock_guard lock(mutex_);
        idle = queue_.empty();
    }
    // Told outside the lock: the listener may take locks of its own.
    if (idle) tellBusy(false);
    std::optional<Input> in = take(desktop, timeoutMs);
    if (in) tellBusy(true);
    return in;
}

std::optional<Input> WebInput::take(Desktop& desktop, std::int64_t timeoutMs) {
    using Clock = std::chrono::steady_clock;
    std::unique_lock lock(mutex_);
    auto ready = [this] {
        takeDue();
        return closed_ || !queue_.empty() || !tasks_.empty();
    };
    // With longestWait_ at 500, a timeout of -1 or 2000 becomes 500, while 200 stays.
    if (longestWait_ >= 0 && (timeoutMs < 0 || timeoutMs > longestWait_)) timeoutMs = longestWait_;
    std::optional<Clock::time_point> deadline;
    if (timeoutMs >= 0) deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    // A task due before the deadline wakes the host when it falls due.
    while (!ready()) {
        // A wake may be for a task, a signal or nothing at all, so the wake time is worked out
        // anew each round, and only a passed deadline gives up the wait.
        std::optional<Clock::time_point> wake = deadline;
        for (const Later& l : later_)
            if (!wake || l.due < *wake) wake = l.due;
        if (!wake)
            ready_.wait(lock);
        else if (ready_.wait_until(lock, *wake) == std::cv_status::timeout && deadline &&
                 Clock::now() >= *deadline)
            break;
    }
    timedOut_ = false;
    // A task queued before the shutdown still runs: it may be what shut it down.
    if (!tasks_.empty()) {
        // Moved out and run unlocked, so that a task may post, push or shut down without deadlock;
        // what it posts waits for the next call.
        auto tasks = std::move(tasks_);
        tasks_.clear();
        lock.unlock();
        for (auto& task : tasks) try {
                task(desktop);
            } catch (const Failure& f) {
                desktop.reportFailure("the server's work on the desktop", f);
            }
        lock.lock();
        // The loop goes round, as after a timeout, and shows what the tasks changed.
        timedOut_ = !closed_;
        return std::nullopt;
    }
    // timedOut_ is false here, which lets the host tell a shutdown from a timeout.
    if (closed_) return std::nullopt;
    if (queue_.empty()) {
        timedOut_ = true;
        if (quiet_) {
            lock.unlock();
            quiet_(desktop);
        }
        return std::nullopt;
    }
    Input in = std::move(queue_.front().in);
    handling_ = queue_.front().arrived;
    queue_.pop_front();
    return in;
}

}  // namespace quen
