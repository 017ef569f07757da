#include "host/desktop/FailureLog.h"

#include <algorithm>
#include <ostream>
#include <string>

#include "host/core/Text.h"

namespace quen {

void FailureLog::write(std::string_view line) {
    const std::int64_t now = clock_.nowMs();
    if (allowance_ >= kBurst || now < grantedAt_) {
        grantedAt_ = now;
    } else {
        const std::int64_t earned = (now - grantedAt_) / kLineEveryMs;
        allowance_ = static_cast<int>(std::min<std::int64_t>(kBurst, allowance_ + earned));
        grantedAt_ += earned * kLineEveryMs;
    }
    if (allowance_ == 0) {
        ++leftOut_;
        return;
    }
    --allowance_;
    if (leftOut_ > 0)
        out_ << "quen: " << leftOut_ << " more failure" << (leftOut_ == 1 ? " was" : "s were")
             << " left out of the log: too many came at once\n";
    leftOut_ = 0;
    out_ << loggable(line, kMaxLineBytes) << "\n";
}

}  // namespace quen
