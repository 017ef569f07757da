/*
 * Holds the newest snapshot under one mutex and calls the listener while still holding it. A
 * reader takes a ticket with attach, then polls with that ticket and the last version it has.
 */
#include "app/SnapshotFeed.h"

namespace quen {

void SnapshotFeed::publish(std::string json) {
    std::lock_guard lock(mutex_);
    latest_.json = std::move(json);
    ++latest_.version;
    changed();
}

void SnapshotFeed::setBusy(bool busy) {
    std::lock_guard lock(mutex_);
    // Repeating the same state wakes nobody.
    if (busy == busy_) return;
    busy_ = busy;
    changed();
}

bool SnapshotFeed::busy() {
    std::lock_guard lock(mutex_);
    return busy_;
}

std::uint64_t SnapshotFeed::attach() {
    std::lock_guard lock(mutex_);
    reader_ = ++readers_;
    changed();
    return reader_;
}

SnapshotFeed::News SnapshotFeed::poll(std::uint64_t reader, std::uint64_t after, Frame& frame) {
    std::lock_guard lock(mutex_);
    // Closing outranks a take-over, so a superseded reader also learns of the stop.
    if (closed_) return News::Closed;
    if (reader_ != reader) return News::Superseded;
    // Versions in between are skipped: a reader at 3 when the latest is 6 gets 6 alone.
    if (latest_.version <= after) return News::None;
    frame = latest_;
    return News::Frame;
}

void SnapshotFeed::close() {
    std::lock_guard lock(mutex_);
    closed_ = true;
    changed();
}

void SnapshotFeed::onChange(std::function<void()> listener) {
    std::lock_guard lock(mutex_);
    listener_ = std::move(listener);
}

void SnapshotFeed::changed() {
    if (listener_) listener_();
}

}  // namespace quen
