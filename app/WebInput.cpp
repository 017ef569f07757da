/*
 * Hands input and tasks from other threads to the desktop's loop. push and post queue them under
 * the mutex and wake the waiter; next fetches one input, running queued tasks first. An empty
 * result means a timeout, finished tasks or a shutdown, and timedOut_ tells the last from the
 * others.
 */
#include "app/WebInput.h"

#include <chrono>

#include "host/core/Failure.h"
#include "host/desktop/Desktop.h"

namespace quen {

bool WebInput::push(Input in) {
    {
        std::lock_guard lock(mutex_);
        if (closed_) return false;
        // A run of moves keeps only its latest position, while a move after another kind of input
        // is queued, so the order holds.
        if (in.kind == InputKind::Move && !queue_.empty() && queue_.back().kind == InputKind::Move)
            queue_.back() = std::move(in);
        else
            queue_.push_back(std::move(in));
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

void WebInput::shutdown() {
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
        // Waiting inputs are dropped, but tasks stay for take to run.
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
    std::unique_lock lock(mutex_);
    auto ready = [this] { return closed_ || !queue_.empty() || !tasks_.empty(); };
    // A negative timeout means no limit. With longestWait_ at 50, both -1 and 200 become 50, while
    // 20 stays.
    if (longestWait_ >= 0 && (timeoutMs < 0 || timeoutMs > longestWait_)) timeoutMs = longestWait_;
    if (timeoutMs < 0)
        ready_.wait(lock, ready);
    else
        ready_.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready);
    timedOut_ = false;
    // A task queued before the shutdown still runs: it may be what shut it down.
    if (!tasks_.empty()) {
        // Moved out and run unlocked, so a task may itself call post or push; what it posts waits
        // for the next call.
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
    if (closed_) return std::nullopt;
    if (queue_.empty()) {
        timedOut_ = true;
        if (quiet_) {
            // Unlocked for the same reason: quiet_ may call back into this object.
            lock.unlock();
            quiet_(desktop);
        }
        return std::nullopt;
    }
    Input in = std::move(queue_.front());
    queue_.pop_front();
    return in;
}

}  // namespace quen
