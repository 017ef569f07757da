#include "app/SnapshotFeed.h"

namespace quen {

void SnapshotFeed::publish(std::string json) {
    {
        std::lock_guard lock(mutex_);
        latest_.json = std::move(json);
        ++latest_.version;
    }
    changed_.notify_all();
}

std::uint64_t SnapshotFeed::attach() {
    std::uint64_t ticket;
    {
        std::lock_guard lock(mutex_);
        ticket = reader_ = ++readers_;
    }
    changed_.notify_all();
    return ticket;
}

SnapshotFeed::Wait SnapshotFeed::waitNewer(std::uint64_t reader, std::uint64_t after,
                                           std::chrono::milliseconds timeout, Frame& frame) {
    std::unique_lock lock(mutex_);
    bool woken = changed_.wait_for(
        lock, timeout, [&] { return closed_ || reader_ != reader || latest_.version > after; });
    if (closed_) return Wait::Closed;
    if (reader_ != reader) return Wait::Superseded;
    if (!woken) return Wait::Idle;
    frame = latest_;
    return Wait::Frame;
}

void SnapshotFeed::close() {
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
    }
    changed_.notify_all();
}

}  // namespace quen
