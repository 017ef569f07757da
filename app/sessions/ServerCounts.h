#pragma once
// What quen serve counts for its metrics, from every thread: the inputs the desktops took and
// how long each took from its arrival to the snapshot after it, refused record locks, store
// failures, failures nothing caught and failed logins. Counts only go up.
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>

#include "host/desktop/DesktopNotice.h"

namespace quen {

class ServerCounts {
  public:
    // The upper bounds of the latency histogram's buckets, in seconds; the last bucket has none.
    static constexpr std::array<double, 12> kLatencyBounds = {
        0.001, 0.0025, 0.005, 0.01, 0.025, 0.05, 0.1, 0.25, 0.5, 1, 2.5, 10};

    // An input handled, that long after it came.
    void inputHandled(std::chrono::steady_clock::duration took);
    void noticed(const DesktopNotice& notice);
    void loginFailed() { loginsFailed_.fetch_add(1, std::memory_order_relaxed); }

    struct Latency {
        std::array<std::uint64_t, kLatencyBounds.size()> buckets{};  // each bucket alone
        std::uint64_t count = 0;                                     // all, the last bucket too
        double sumSeconds = 0;
    };
    Latency latency() const;
    std::uint64_t inputs() const { return inputs_.load(std::memory_order_relaxed); }
    std::uint64_t locksRefused() const { return locksRefused_.load(std::memory_order_relaxed); }
    std::uint64_t storeFailures() const { return storeFailures_.load(std::memory_order_relaxed); }
    std::uint64_t failures() const { return failures_.load(std::memory_order_relaxed); }
    std::uint64_t loginsFailed() const { return loginsFailed_.load(std::memory_order_relaxed); }

  private:
    std::atomic<std::uint64_t> inputs_{0};
    std::array<std::atomic<std::uint64_t>, kLatencyBounds.size()> buckets_{};
    std::atomic<std::uint64_t> latencyMicros_{0};
    std::atomic<std::uint64_t> locksRefused_{0};
    std::atomic<std::uint64_t> storeFailures_{0};
    std::atomic<std::uint64_t> failures_{0};
    std::atomic<std::uint64_t> loginsFailed_{0};
};

}  // namespace quen
