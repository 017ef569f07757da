#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "app/sessions/WebInput.h"
#include "host/core/Clock.h"
#include "host/core/Failure.h"
#include "host/desktop/Desktop.h"

namespace quen {
namespace {

Input move(int x, int y) {
    return {InputKind::Move, Point{x, y}, {}, 0};
}
Input of(InputKind kind, std::string text = {}) {
    return {kind, {}, std::move(text), 0};
}

class WebInputTest : public ::testing::Test {
  protected:
    std::optional<Input> take(std::int64_t timeoutMs = 0) {
        return input.next(desktop, "", timeoutMs);
    }
    ManualClock clock;
    Desktop desktop{clock};
    WebInput input;
};

TEST_F(WebInputTest, KeepsOrderAndMergesMovesThatFollowEachOther) {
    input.push(move(1, 1));
    input.push(move(2, 2));
    input.push({InputKind::LeftDown, Point{3, 3}, {}, 0});
    input.push(move(4, 4));
    input.push(of(InputKind::Type, "a"));
    input.push(move(5, 5));
    input.push(move(6, 6));

    // A press at a point is no move: the moves on either side of it stay.
    const std::vector<std::pair<InputKind, std::optional<Point>>> want = {
        {InputKind::Move, Point{2, 2}}, {InputKind::LeftDown, Point{3, 3}},
        {InputKind::Move, Point{4, 4}}, {InputKind::Type, std::nullopt},
        {InputKind::Move, Point{6, 6}},
    };
    for (const auto& [kind, point] : want) {
        auto in = take();
        ASSERT_TRUE(in);
        EXPECT_EQ(in->kind, kind);
        EXPECT_EQ(in->point, point);
    }
    EXPECT_FALSE(take());
    EXPECT_TRUE(input.timedOut());
}

TEST_F(WebInputTest, TellsWhenTheHostTakesWorkAndWhenItRunsOut) {
    std::vector<bool> told;
    input.onBusy([&told](bool busy) { told.push_back(busy); });
    EXPECT_FALSE(take());  // nothing to do: still idle, nothing told
    input.push(of(InputKind::Key, "Enter"));
    input.push(of(InputKind::Key, "Tab"));
    ASSERT_TRUE(take());
    ASSERT_TRUE(take());  // came back with more waiting: busy all along
    EXPECT_EQ(told, (std::vector<bool>{true}));
    EXPECT_FALSE(take());
    EXPECT_FALSE(take());
    EXPECT_EQ(told, (std::vector<bool>{true, false}));
}

TEST_F(WebInputTest, WaitsForInputFromAnotherThread) {
    std::thread producer([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        input.push(of(InputKind::Key, "Enter"));
    });
    auto in = take(-1);
    producer.join();
    ASSERT_TRUE(in);
    EXPECT_EQ(in->text, "Enter");
    EXPECT_FALSE(input.timedOut());
}

TEST_F(WebInputTest, ShutdownWakesTheHostAndRefusesMore) {
    input.push(of(InputKind::Key, "Tab"));
    std::thread stopper([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        input.shutdown();
    });
    ASSERT_TRUE(take(-1));
    EXPECT_FALSE(take(-1));  // returns at the shutdown, not never
    stopper.join();
    EXPECT_FALSE(input.timedOut());
    EXPECT_FALSE(input.push(of(InputKind::Key, "Tab")));
    EXPECT_FALSE(take());
    EXPECT_FALSE(input.timedOut());
}

// Work for the desktop, queued from another thread, runs on the thread that takes input,
// before the input queued with it; the loop then goes round as after a timeout.
TEST_F(WebInputTest, TasksRunOnTheHostThreadBeforeTheNextInput) {
    std::thread::id ranOn;
    std::thread producer([&] {
        input.push(of(InputKind::Key, "Tab"));
        input.post([&](Desktop& d) {
            ranOn = std::this_thread::get_id();
            d.setStatus("told");
        });
    });
    producer.join();
    EXPECT_FALSE(take(-1));
    EXPECT_TRUE(input.timedOut());
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    EXPECT_EQ(desktop.status(), "told");
    auto in = take();
    ASSERT_TRUE(in);
    EXPECT_EQ(in->text, "Tab");
    // A task that fails is reported, and what comes after it still comes.
    input.post([](Desktop&) { fail("no such thing"); });
    input.push(of(InputKind::Key, "Enter"));
    EXPECT_FALSE(take());
    const auto& lines = desktop.transcript().lines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
        return line.find("no such thing") != std::string::npos;
    }));
    ASSERT_TRUE(take());
    input.shutdown();
    EXPECT_FALSE(input.post([](Desktop&) {}));
}

TEST_F(WebInputTest, ATaskDueLaterWaitsItsTurnAndWakesTheHostWhenDue) {
    using namespace std::chrono_literals;
    int ran = 0;
    const auto posted = std::chrono::steady_clock::now();
    input.postAt(posted + 60ms, [&](Desktop&) { ++ran; });
    // Not yet due: a look that waits for nothing finds nothing, and input goes first.
    EXPECT_FALSE(take());
    EXPECT_EQ(ran, 0);
    input.push(of(InputKind::Key, "Tab"));
    ASSERT_TRUE(take());
    EXPECT_EQ(ran, 0);
    // A host that waits for as long as it takes is woken by the task falling due.
    EXPECT_FALSE(take(-1));
    EXPECT_EQ(ran, 1);
    EXPECT_GE(std::chrono::steady_clock::now() - posted, 60ms);
    EXPECT_TRUE(input.timedOut());
    // One due already runs at the next look.
    input.postAt(posted, [&](Desktop&) { ++ran; });
    EXPECT_FALSE(take());
    EXPECT_EQ(ran, 2);
    input.shutdown();
    EXPECT_FALSE(input.postAt(posted, [](Desktop&) {}));
}

TEST_F(WebInputTest, DesktopRunsItsInputUntilShutdown) {
    input.push({InputKind::Resize, Point{3000, 2000}, {}, 0});
    std::thread stopper([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        input.shutdown();
    });
    desktop.setInput(&input);
    desktop.run();
    stopper.join();
    EXPECT_EQ(desktop.applicationWindow(), (Rect{0, 0, 3000, 2000}));
}

}  // namespace
}  // namespace quen
