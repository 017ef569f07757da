/*
 * Rations the failure lines one desktop writes, and puts the count of those it dropped before the
 * next line it lets through.
 */
#include "host/desktop/FailureLog.h"

#include <algorithm>
#include <ostream>
#include <string>
#include <utility>

#include "host/core/Text.h"

namespace quen {

bool LineAllowance::take(std::int64_t nowMs, std::uint64_t& leftOut) {
    // A full allowance can earn nothing more, and a clock that went back gives no span to measure,
    // so both restart the count from now.
    if (allowance_ >= kBurst || nowMs < grantedAt_) {
        grantedAt_ = nowMs;
    } else {
        const std::int64_t earned = (nowMs - grantedAt_) / kLineEveryMs;
        allowance_ = static_cast<int>(std::min<std::int64_t>(kBurst, allowance_ + earned));
        // Moves on by whole intervals only: 2500 ms after the last count, 2 lines are earned and
        // the other 500 ms still count next time.
        grantedAt_ += earned * kLineEveryMs;
    }
    if (allowance_ == 0) {
        ++leftOut_;
        return false;
    }
    --allowance_;
    leftOut = std::exchange(leftOut_, 0);
    return true;
}

void FailureLog::write(std::string_view line) {
    std::uint64_t leftOut = 0;
    if (!allowance_.take(clock_.nowMs(), leftOut)) return;
    if (leftOut > 0)
        out_ << "quen: " << leftOut << " more failure" << (leftOut == 1 ? " was" : "s were")
             << " left out of the log: too many came at once\n";
    out_ << loggable(line, kMaxLineBytes) << "\n";
}

}  // namespace quen
