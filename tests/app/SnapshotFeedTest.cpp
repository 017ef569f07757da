#include <gtest/gtest.h>

#include <thread>

#include "app/SnapshotFeed.h"

namespace quen {
namespace {

using namespace std::chrono_literals;
using Wait = SnapshotFeed::Wait;

TEST(SnapshotFeed, ReaderGetsTheLatestVersionOnly) {
    SnapshotFeed feed;
    auto reader = feed.attach();
    SnapshotFeed::Frame frame;
    EXPECT_EQ(feed.waitNewer(reader, 0, 1ms, frame), Wait::Idle);
    feed.publish("a");
    feed.publish("b");
    ASSERT_EQ(feed.waitNewer(reader, 0, 1ms, frame), Wait::Frame);
    EXPECT_EQ(frame.json, "b");
    EXPECT_EQ(feed.waitNewer(reader, frame.version, 1ms, frame), Wait::Idle);
}

TEST(SnapshotFeed, NewReaderTakesOverAndCatchesUp) {
    SnapshotFeed feed;
    feed.publish("first");
    auto old = feed.attach();
    auto reader = feed.attach();
    SnapshotFeed::Frame frame;
    EXPECT_EQ(feed.waitNewer(old, 0, 1ms, frame), Wait::Superseded);
    ASSERT_EQ(feed.waitNewer(reader, 0, 1ms, frame), Wait::Frame);
    EXPECT_EQ(frame.json, "first");
}

TEST(SnapshotFeed, WakesWaitersOnPublishTakeOverAndClose) {
    SnapshotFeed feed;
    auto reader = feed.attach();
    SnapshotFeed::Frame frame;
    std::thread publisher([&] {
        std::this_thread::sleep_for(10ms);
        feed.publish("x");
    });
    EXPECT_EQ(feed.waitNewer(reader, 0, 10s, frame), Wait::Frame);
    publisher.join();

    std::thread taker([&] {
        std::this_thread::sleep_for(10ms);
        feed.attach();
    });
    EXPECT_EQ(feed.waitNewer(reader, frame.version, 10s, frame), Wait::Superseded);
    taker.join();

    auto last = feed.attach();
    std::thread closer([&] {
        std::this_thread::sleep_for(10ms);
        feed.close();
    });
    EXPECT_EQ(feed.waitNewer(last, frame.version, 10s, frame), Wait::Closed);
    closer.join();
}

}  // namespace
}  // namespace quen
