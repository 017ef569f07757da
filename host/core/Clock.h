#pragma once
// Time for timers and the date: a manual clock in tests and scripts, the steady clock and
// the local calendar in the server.
#include <chrono>
#include <cstdint>

#include "host/core/Dates.h"

namespace quen {

class Clock {
  public:
    virtual ~Clock() = default;
    virtual std::int64_t nowMs() const = 0;
    // Today(): the local date.
    virtual Date today() const = 0;
};

// Starts at midnight on a fixed date and moves only when advanced, so that nothing run on
// it depends on the wall date.
class ManualClock : public Clock {
  public:
    std::int64_t nowMs() const override { return now_; }
    Date today() const override { return kFirstDay + std::chrono::days{now_ / kDayMs}; }
    void advance(std::int64_t ms) { now_ += ms; }

  private:
    static constexpr Date kFirstDay = std::chrono::sys_days{std::chrono::year{2010} / 5 / 12};
    static constexpr std::int64_t kDayMs = 24 * 60 * 60 * 1000;
    std::int64_t now_ = 0;
};

class SteadyClock : public Clock {
  public:
    std::int64_t nowMs() const override {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
    Date today() const override { return localDate(std::chrono::system_clock::now()); }
};

}  // namespace quen
