/*
 * Checks a feed that hands the newest text from a publisher to one current reader. Attaching makes
 * a new reader current and supersedes the one before. A poll compares the version the caller holds
 * with the newest, so the version of a returned frame goes back into the next poll.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "app/SnapshotFeed.h"

namespace quen {
namespace {

using News = SnapshotFeed::News;

TEST(SnapshotFeed, ReaderGetsTheLatestVersionOnly) {
    SnapshotFeed feed;
    auto reader = feed.attach();
    SnapshotFeed::Frame frame;
    EXPECT_EQ(feed.poll(reader, 0, frame), News::None);
    feed.publish("a");
    feed.publish("b");
    ASSERT_EQ(feed.poll(reader, 0, frame), News::Frame);
    EXPECT_EQ(frame.json, "b");
    EXPECT_EQ(feed.poll(reader, frame.version, frame), News::None);
}

TEST(SnapshotFeed, NewReaderTakesOverAndCatchesUp) {
    SnapshotFeed feed;
    feed.publish("first");
    auto old = feed.attach();
    auto reader = feed.attach();
    SnapshotFeed::Frame frame;
    EXPECT_EQ(feed.poll(old, 0, frame), News::Superseded);
    ASSERT_EQ(feed.poll(reader, 0, frame), News::Frame);
    EXPECT_EQ(frame.json, "first");
    feed.close();
    // Version 0 would still be owed the frame, so Closed outranks both a waiting frame and
    // Superseded.
    EXPECT_EQ(feed.poll(reader, 0, frame), News::Closed);
    EXPECT_EQ(feed.poll(old, 0, frame), News::Closed);
}

TEST(SnapshotFeed, TellsItsListenerOfPublishTakeOverAndCloseFromAnyThread) {
    SnapshotFeed feed;
    std::string told;
    feed.onChange([&] { told += "."; });
    std::thread host([&] {
        feed.publish("x");
        feed.attach();
        feed.close();
    });
    // The join orders the appends before the reads of told, which has no lock.
    host.join();
    EXPECT_EQ(told, "...");
    feed.onChange({});
    feed.publish("y");
    EXPECT_EQ(told, "...");
}

}  // namespace
}  // namespace quen
