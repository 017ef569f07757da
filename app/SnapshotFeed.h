#pragma once
// The latest snapshot of the desktop, for the page's event stream. The host thread
// publishes; the server's thread is told of every change and takes versions newer than the
// one it sent. One page reads at a time: a new reader takes over and the one before it is
// told so.
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

namespace quen {

class SnapshotFeed {
  public:
    struct Frame {
        std::uint64_t version = 0;
        std::string json;
    };
    enum class News {
        Frame,       // a newer snapshot: the frame is filled in
        None,        // nothing newer than what the reader has
        Superseded,  // another reader took over
        Closed,      // the server stops
    };

    void publish(std::string json);
    // Whether the host is at work on an input, for the page's wait cursor.
    void setBusy(bool busy);
    bool busy();
    // Makes the caller the one reader; returns its ticket.
    std::uint64_t attach();
    // What there is for the reader that has the version `after`; never waits.
    News poll(std::uint64_t reader, std::uint64_t after, Frame& frame);
    void close();
    // Called on every publish, change of busy, take-over and close, on the thread that made it,
    // under the feed's lock: it must only pass the word on, never call the feed.
    void onChange(std::function<void()> listener);

  private:
    void changed();

    std::mutex mutex_;
    std::function<void()> listener_;
    Frame latest_;
    std::uint64_t reader_ = 0;
    std::uint64_t readers_ = 0;
    bool closed_ = false;
    bool busy_ = false;
};

}  // namespace quen
