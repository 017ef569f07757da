#include "app/sessions/ServerCounts.h"

namespace quen {

void ServerCounts::inputHandled(std::chrono::steady_clock::duration took) {
    const double seconds = std::chrono::duration<double>(took).count();
    for (std::size_t i = 0; i < kLatencyBounds.size(); ++i)
        if (seconds <= kLatencyBounds[i]) {
            buckets_[i].fetch_add(1, std::memory_order_relaxed);
            break;
        }
    latencyMicros_.fetch_add(
        static_cast<std::uint64_t>(
            std::chrono::duration_cast<std::chrono::microseconds>(took).count()),
        std::memory_order_relaxed);
    // Last, so that a reader never sees more in the buckets than in the count.
    inputs_.fetch_add(1, std::memory_order_release);
}

void ServerCounts::noticed(const DesktopNotice& notice) {
    switch (notice.kind) {
        case DesktopNotice::Kind::LockRefused:
            locksRefused_.fetch_add(1, std::memory_order_relaxed);
            break;
        case DesktopNotice::Kind::StoreFailed:
            storeFailures_.fetch_add(1, std::memory_order_relaxed);
            break;
        case DesktopNotice::Kind::Failure:
            failures_.fetch_add(1, std::memory_order_relaxed);
            break;
        case DesktopNotice::Kind::DesignReloaded:
            break;
    }
}

ServerCounts::Latency ServerCounts::latency() const {
    Latency out;
    out.count = inputs_.load(std::memory_order_acquire);
    std::uint64_t inBuckets = 0;
    for (std::size_t i = 0; i < kLatencyBounds.size(); ++i) {
        out.buckets[i] = buckets_[i].load(std::memory_order_relaxed);
        inBuckets += out.buckets[i];
    }
    // An input counted in a bucket since the count was read waits for the next reading.
    if (inBuckets > out.count) out.count = inBuckets;
    out.sumSeconds = latencyMicros_.load(std::memory_order_relaxed) / 1e6;
    return out;
}

}  // namespace quen
