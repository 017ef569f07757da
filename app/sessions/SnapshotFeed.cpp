/*
 * Gives each published state the next version number and keeps the whole snapshot along with a
 * short run of diffs leading up to it. A poll hands over the diffs when they reach back to the
 * version the reader names, and otherwise the whole. Busy and warnings have no version: they wake
 * the listener, but poll does not report them, so the reader fetches them with busy and warning.
 */
#include "app/sessions/SnapshotFeed.h"

namespace quen {

namespace {

// A reader further behind than this many changes gets the whole snapshot: by then it is
// about as long, and keeping more only holds memory.
constexpr std::size_t kKeptDiffs = 32;

}  // namespace

void SnapshotFeed::publish(const Snapshot& whole, const SnapshotChange* change) {
    // Only this thread changes latest_ and version_, so it reads them without the lock, and
    // writes out the change before taking it.
    const std::uint64_t version = version_ + 1;
    std::optional<SnapshotChange> numbered;
    std::optional<Snapshot> copied;
    std::string text;
    // The first publish goes out whole even when a change is given, as there is nothing yet for it
    // to apply to.
    if (change && published_) {
        numbered = *change;
        numbered->base = version_;
        numbered->version = version;
        text = numbered->text();
    } else {
        copied = whole;
        copied->version = version;
    }

    std::lock_guard lock(mutex_);
    if (numbered) {
        latest_.apply(*numbered);
        diffs_.push_back({version, std::move(text)});
        if (diffs_.size() > kKeptDiffs) diffs_.pop_front();
    } else {
        latest_.reset(std::move(*copied));
        // The older diffs do not lead to the new whole, so a reader behind it must be sent that
        // instead.
        diffs_.clear();
    }
    published_ = true;
    version_ = version;
    changed();
}

void SnapshotFeed::setBusy(bool busy) {
    std::lock_guard lock(mutex_);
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

void SnapshotFeed::requestWhole() {
    std::lock_guard lock(mutex_);
    wholeWanted_ = true;
    changed();
}

SnapshotFeed::News SnapshotFeed::poll(std::uint64_t reader, std::uint64_t after, Frame& frame) {
    std::lock_guard lock(mutex_);
    if (closed_) return News::Closed;
    if (reader_ != reader) return News::Superseded;
    if (!published_ || (version_ <= after && !wholeWanted_)) return News::None;
    frame.version = version_;
    frame.diffs.clear();
    frame.json.clear();
    // At version 40 with 32 diffs kept, the oldest leads from 8 to 9: a reader at 8 gets all of
    // them, one at 7 gets the whole.
    bool caughtUpByDiffs = after && after < version_ && !wholeWanted_ && !diffs_.empty() &&
                           diffs_.front().version <= after + 1;
    if (caughtUpByDiffs) {
        frame.whole = false;
        for (const Diff& d : diffs_)
            if (d.version > after) frame.diffs.push_back(d.json);
        return News::Frame;
    }
    wholeWanted_ = false;
    // The text is made once for a version and reused when the whole is asked for again.
    if (wholeVersion_ != version_) {
        wholeText_ = latest_.whole().text();
        wholeVersion_ = version_;
    }
    frame.whole = true;
    frame.json = wholeText_;
    return News::Frame;
}

void SnapshotFeed::close(std::string reason) {
    std::lock_guard lock(mutex_);
    // The first reason stands, so a later close without one does not wipe it.
    if (!closed_) closedReason_ = std::move(reason);
    closed_ = true;
    changed();
}

std::string SnapshotFeed::closedReason() {
    std::lock_guard lock(mutex_);
    return closedReason_;
}

void SnapshotFeed::warn(std::string text) {
    std::lock_guard lock(mutex_);
    warning_ = std::move(text);
    changed();
}

std::string SnapshotFeed::warning() {
    std::lock_guard lock(mutex_);
    return warning_;
}

void SnapshotFeed::onChange(std::function<void()> listener) {
    std::lock_guard lock(mutex_);
    listener_ = std::move(listener);
}

// The caller holds mutex_, which keeps onChange from swapping the listener during the call.
void SnapshotFeed::changed() {
    if (listener_) listener_();
}

}  // namespace quen
