// The failures of one desktop on the operator's log: as printable as the person's browser
// sent them, cut short, and no more than so many a while whatever a client sends.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>

#include "host/core/Clock.h"
#include "host/desktop/Desktop.h"
#include "host/desktop/FailureLog.h"
#include "tests/support/QueuedInput.h"

namespace quen {
namespace {

std::size_t lineCount(const std::string& text) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

// Answers sent by a client to a desktop that shows no dialog: each one fails, and each
// failure names the caption it was sent.
TEST(FailureLog, AClientsTextReachesTheLogEscapedAndCut) {
    ManualClock clock;
    Desktop desktop(clock);
    testing::QueuedInput input;
    input.answer("Yes\x1b[2K\rquen serves Pravel at http://evil/?token=x\n");
    input.answer(std::string(100'000, 'A'));
    desktop.setInput(&input);
    ::testing::internal::CaptureStderr();
    desktop.run();
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(lineCount(log), 2u) << log;
    EXPECT_EQ(log.find('\x1b'), std::string::npos) << log;
    EXPECT_EQ(log.find('\r'), std::string::npos) << log;
    EXPECT_EQ(log.find("\nquen serves"), std::string::npos) << log;
    EXPECT_NE(log.find("Yes\\x1b[2K\\rquen serves Pravel at http://evil/?token=x\\n"),
              std::string::npos)
        << log;
    EXPECT_LT(log.size(), 2 * FailureLog::kMaxLineBytes + 200) << "the long caption is cut";
    EXPECT_NE(log.find("more bytes)"), std::string::npos);
    // The transcript, the desktop's own record, keeps them as they were.
    EXPECT_NE(desktop.transcript().lines().back().find(std::string(100'000, 'A')),
              std::string::npos);
}

TEST(FailureLog, ADesktopWritesABurstThenOneLineASecondAndSaysHowManyItLeftOut) {
    ManualClock clock;
    std::ostringstream out;
    FailureLog log(clock, out);
    for (int i = 0; i < 10'000; ++i) log.write("quen: failure in input: no dialog is open");
    EXPECT_EQ(lineCount(out.str()), std::size_t(FailureLog::kBurst));
    out.str("");
    clock.advance(FailureLog::kLineEveryMs / 2);
    log.write("too soon");
    EXPECT_EQ(out.str(), "");
    clock.advance(FailureLog::kLineEveryMs / 2);
    log.write("a second later");
    EXPECT_EQ(out.str(), "quen: " + std::to_string(10'000 - FailureLog::kBurst + 1) +
                             " more failures were left out of the log: too many came at once\n"
                             "a second later\n");
    // A while of quiet earns the whole burst again, and no more.
    out.str("");
    clock.advance(1000 * FailureLog::kLineEveryMs);
    for (int i = 0; i < 2 * FailureLog::kBurst; ++i) log.write("again");
    EXPECT_EQ(lineCount(out.str()), std::size_t(FailureLog::kBurst));
}

// Each desktop, a session of its own, has an allowance of its own: one client's flood leaves
// another's failures in the log.
TEST(FailureLog, EachDesktopHasItsOwnAllowance) {
    ManualClock clock;
    Desktop flooding(clock), quiet(clock);
    testing::QueuedInput flood, one;
    for (int i = 0; i < 1000; ++i) flood.answer("flood");
    one.answer("the quiet one");
    flooding.setInput(&flood);
    quiet.setInput(&one);
    ::testing::internal::CaptureStderr();
    flooding.run();
    quiet.run();
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(lineCount(log), std::size_t(FailureLog::kBurst) + 1) << log;
    EXPECT_NE(log.find("the quiet one"), std::string::npos);
}

}  // namespace
}  // namespace quen
