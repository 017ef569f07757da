#include "app/WebInput.h"

#include <chrono>

namespace quen {

bool WebInput::push(Input in) {
    {
        std::lock_guard lock(mutex_);
        if (closed_) return false;
        if (in.kind == InputKind::Move && !queue_.empty() && queue_.back().kind == InputKind::Move)
            queue_.back() = std::move(in);
        else
            queue_.push_back(std::move(in));
    }
    ready_.notify_one();
    return true;
}

void WebInput::shutdown() {
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
        queue_.clear();
    }
    ready_.notify_all();
}

bool WebInput::isShutDown() const {
    std::lock_guard lock(mutex_);
    return closed_;
}

std::optional<Input> WebInput::next(Desktop&, std::string_view, std::int64_t timeoutMs) {
    std::unique_lock lock(mutex_);
    auto ready = [this] { return closed_ || !queue_.empty(); };
    if (longestWait_ >= 0 && (timeoutMs < 0 || timeoutMs > longestWait_)) timeoutMs = longestWait_;
    if (timeoutMs < 0)
        ready_.wait(lock, ready);
    else
        ready_.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready);
    timedOut_ = false;
    if (closed_) return std::nullopt;
    if (queue_.empty()) {
        timedOut_ = true;
        return std::nullopt;
    }
    Input in = std::move(queue_.front());
    queue_.pop_front();
    return in;
}

}  // namespace quen
