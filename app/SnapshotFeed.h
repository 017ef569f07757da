#pragma once
// The latest snapshot of the desktop, for the page's event stream. The host thread
// publishes; HTTP threads wait for versions newer than the one they sent. One page reads
// at a time: a new reader takes over and the one before it is told so.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>

namespace quen {

class SnapshotFeed {
  public:
    struct Frame {
        std::uint64_t version = 0;
        std::string json;
    };
    enum class Wait {
        Frame,       // a newer snapshot: the frame is filled in
        Idle,        // nothing new within the timeout
        Superseded,  // another reader took over
        Closed,      // the server stops
    };

    void publish(std::string json);
    // Makes the caller the one reader; returns its ticket.
    std::uint64_t attach();
    // Waits for a snapshot newer than the version `after`.
    Wait waitNewer(std::uint64_t reader, std::uint64_t after, std::chrono::milliseconds timeout,
                   Frame& frame);
    void close();

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    Frame latest_;
    std::uint64_t reader_ = 0;
    std::uint64_t readers_ = 0;
    bool closed_ = false;
};

}  // namespace quen
