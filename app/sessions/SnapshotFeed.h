#pragma once
// The snapshots of the desktop, for the page's event stream. The host thread publishes each
// change (a whole snapshot first); the feed keeps the latest whole, brought up to date by each
// change, and the changes themselves, and the server's thread, told of every change, takes
// what its reader lacks: the changes since the version it sent, or the whole snapshot when it
// has none yet, asked for one, or fell further behind than the changes kept. One page reads
// at a time: a new reader takes over and the one before it is told so.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "host/desktop/Snapshot.h"
#include "host/desktop/SnapshotChange.h"

namespace quen {

class SnapshotFeed {
  public:
    // What a reader is sent: the whole snapshot, or the changes that bring the version it
    // has to `version`, each a JSON text with its own "version" and the "base" it applies to.
    struct Frame {
        std::uint64_t version = 0;
        bool whole = false;
        std::string json;                // the whole snapshot, when whole
        std::vector<std::string> diffs;  // else the changes, oldest first
    };
    enum class News {
        Frame,       // something newer: the frame is filled in
        None,        // nothing newer than what the reader has
        Superseded,  // another reader took over
        Closed,      // the server stops
    };

    // Takes what the desktop published: the change, or the whole when there is none (their
    // versions are replaced by the feed's own).
    void publish(const Snapshot& whole, const SnapshotChange* change);
    // Whether the host is at work on an input, for the page's wait cursor.
    void setBusy(bool busy);
    bool busy();
    // Makes the caller the one reader; returns its ticket.
    std::uint64_t attach();
    // The reader asks for the whole snapshot again (it found a change it cannot apply).
    void requestWhole();
    // What there is for the reader that has the version `after` (0: nothing yet); never waits.
    News poll(std::uint64_t reader, std::uint64_t after, Frame& frame);
    // reason: why, for the page ("restarting": the server drained for a restart).
    void close(std::string reason = {});
    std::string closedReason();
    // A word from the server for the page, shown over the desktop until another replaces it.
    void warn(std::string text);
    std::string warning();
    // Called on every publish, change of busy, take-over, request and close, on the thread that
    // made it, under the feed's lock: it must only pass the word on, never call the feed.
    void onChange(std::function<void()> listener);

  private:
    struct Diff {
        std::uint64_t version;  // it brings version - 1 to version
        std::string json;
    };
    void changed();

    std::mutex mutex_;
    std::function<void()> listener_;
    HeldSnapshot latest_;  // changed by the publisher alone, under the lock
    bool published_ = false;
    std::uint64_t version_ = 0;
    std::deque<Diff> diffs_;  // the latest changes, each from the version before it
    std::string wholeText_;   // the latest snapshot as text, once a reader needed it
    std::uint64_t wholeVersion_ = 0;
    bool wholeWanted_ = false;
    std::uint64_t reader_ = 0;
    std::uint64_t readers_ = 0;
    bool closed_ = false;
    std::string closedReason_;
    std::string warning_;
    bool busy_ = false;
};

}  // namespace quen
