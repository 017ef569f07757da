#pragma once
// What a desktop writes to the operator's log (stderr) of the failures nothing caught. Such a
// text may hold whatever a person's browser sent, so each line is made safe to print and cut
// short (loggable), and one desktop writes only so many lines in a while: however fast a
// client sends, it can neither forge a line nor fill the log.
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string_view>

#include "host/core/Clock.h"

namespace quen {

// How many lines one source may write: a burst, then one a second; the lines left out are
// counted, for the next line let through to say. Used on one thread.
class LineAllowance {
  public:
    static constexpr int kBurst = 20;                   // lines written one after another
    static constexpr std::int64_t kLineEveryMs = 1000;  // and after those, one a second

    // Whether a line may be written at nowMs; leftOut is then how many were not since the
    // last one that was.
    bool take(std::int64_t nowMs, std::uint64_t& leftOut);

  private:
    int allowance_ = kBurst;
    std::int64_t grantedAt_ = 0;  // the time the allowance was last counted up to
    std::uint64_t leftOut_ = 0;
};

class FailureLog {
  public:
    static constexpr std::size_t kMaxLineBytes = 1000;
    static constexpr int kBurst = LineAllowance::kBurst;
    static constexpr std::int64_t kLineEveryMs = LineAllowance::kLineEveryMs;

    FailureLog(const Clock& clock, std::ostream& out) : clock_(clock), out_(out) {}

    // Writes the line, unless this desktop wrote too many of late; the next line written
    // then says how many were left out.
    void write(std::string_view line);

  private:
    const Clock& clock_;
    std::ostream& out_;
    LineAllowance allowance_;
};

}  // namespace quen
