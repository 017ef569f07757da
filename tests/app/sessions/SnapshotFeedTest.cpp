/*
 * Exercises the feed that carries desktop snapshots to a page. Each test publishes small one-form
 * documents through a FeedPublisher, then polls with the version the reader holds and checks
 * whether it gets the whole snapshot, a run of diffs, or no frame. Versions count from 1 and go up
 * by one with each publish, so the numbers expected in a test depend on the order of the publish
 * calls before them. A poll names the reader's position itself, which lets a test try any starting
 * point just by changing that number.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "app/sessions/SnapshotFeed.h"
#include "host/desktop/JsonSnapshotWriter.h"
#include "tests/support/FeedPublisher.h"
#include "tests/support/SnapshotOf.h"

namespace quen {
namespace {

using News = SnapshotFeed::News;
using nlohmann::json;

// A desktop of one form whose field holds `text`; `extra` adds a second object.
json document(const std::string& text, bool extra = false) {
    // The ids stay the same whatever the text, so two documents with different texts differ by a
    // changed object and not by one removed and one added.
    json objects = json::array({{{"id", "f1/t"}, {"kind", "field"}, {"text", text}}});
    if (extra) objects.push_back({{"id", "f1/b"}, {"kind", "button"}, {"text", "OK"}});
    return {{"focus", nullptr},
            {"forms", json::array({{{"id", "f1"}, {"title", "One"}, {"objects", objects}}})}};
}
Snapshot desktop(const std::string& text, bool extra = false) {
    return snapshotOf(document(text, extra));
}

TEST(SnapshotFeed, AReaderGetsTheWholeSnapshotFirstThenOnlyWhatChanged) {
    SnapshotFeed feed;
    testing::FeedPublisher publish(feed);
    auto reader = feed.attach();
    SnapshotFeed::Frame frame;
    // Nothing is published yet, so even a reader that has nothing gets no frame.
    EXPECT_EQ(feed.poll(reader, 0, frame), News::None);
    publish(desktop("a", true));
    publish(desktop("b", true));
    ASSERT_EQ(feed.poll(reader, 0, frame), News::Frame);
    ASSERT_TRUE(frame.whole);
    // document() holds no version; the feed adds it. It is 2 because both publishes came before
    // the first frame, and the reader is sent the latest state only.
    json expected = document("b", true);
    expected["version"] = 2;
    EXPECT_EQ(json::parse(frame.json), expected);
    EXPECT_EQ(frame.version, 2u);
    EXPECT_EQ(feed.poll(reader, 2, frame), News::None);

    // A change of one object sends that object only.
    publish(desktop("c", true));
    ASSERT_EQ(feed.poll(reader, 2, frame), News::Frame);
    ASSERT_FALSE(frame.whole);
    ASSERT_EQ(frame.diffs.size(), 1u);
    // The diff names the version it applies to and the one it leads to. The button and the form's
    // title did not change, so neither is in it.
    EXPECT_EQ(json::parse(frame.diffs[0]), json::parse(R"({"version":3,"base":2,"forms":[
        {"id":"f1","objects":[{"id":"f1/t","kind":"field","text":"c"}]}]})"));

    // A removed object is sent as removed.
    publish(desktop("c"));
    ASSERT_EQ(feed.poll(reader, 3, frame), News::Frame);
    ASSERT_EQ(frame.diffs.size(), 1u);
    // The order comes along when the set of objects changes; the change of text above was sent
    // without one.
    EXPECT_EQ(json::parse(frame.diffs[0]), json::parse(R"({"version":4,"base":3,"forms":[
        {"id":"f1","removed":["f1/b"],"order":["f1/t"]}]})"));

    // A reader that fell behind by a few gets each change in order.
    publish(desktop("d"));
    publish(desktop("e"));
    ASSERT_EQ(feed.poll(reader, 4, frame), News::Frame);
    ASSERT_EQ(frame.diffs.size(), 2u);
    // The two diffs lead from 4 to 5 and from 5 to 6. They must be applied in that order, as each
    // builds on the base it names.
    EXPECT_EQ(json::parse(frame.diffs[0])["base"], 4);
    EXPECT_EQ(json::parse(frame.diffs[1])["version"], 6);
    EXPECT_EQ(frame.version, 6u);
}

TEST(SnapshotFeed, WhatNoChangeCanBringTheReaderToIsSentWhole) {
    struct Case {
        const char* name;
        std::uint64_t after;  // what the reader has
        bool asks;            // it asks for the whole snapshot
        bool whole;
    };
    // The feed holds versions 1 to 40, and the changes that led to the latest 32 of them.
    const Case cases[] = {
        {"nothing yet", 0, false, true},
        {"within the changes kept", 8, false, false},
        {"behind the changes kept", 7, false, true},
        {"a version the feed never sent", 41, true, true},
        {"up to date but asking", 40, true, true},
        {"within the changes kept but asking", 30, true, true},
    };
    // With 32 changes kept, the oldest leads from 8 to 9, as 40 - 32 = 8. A reader at 8 gets all
    // 32 as diffs. One at 7 also needs the change from 7 to 8, which is gone, so it gets the whole
    // snapshot.
    SnapshotFeed feed;
    testing::FeedPublisher publish(feed);
    for (int i = 1; i <= 40; ++i) publish(desktop(std::to_string(i)));
    auto reader = feed.attach();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one feed and one reader. A request not used up by its poll would spill
        // into the next case, which the last poll in the loop rules out.
        if (c.asks) feed.requestWhole();
        SnapshotFeed::Frame frame;
        ASSERT_EQ(feed.poll(reader, c.after, frame), News::Frame);
        EXPECT_EQ(frame.whole, c.whole);
        EXPECT_EQ(frame.version, 40u);
        if (c.whole)
            EXPECT_EQ(json::parse(frame.json)["version"], 40);
        else
            EXPECT_EQ(frame.diffs.size(), 40 - c.after);
        // Asked once, sent once.
        EXPECT_EQ(feed.poll(reader, 40, frame), News::None);
    }
}

TEST(SnapshotFeed, ASnapshotNoChangeCanDescribeBreaksTheChain) {
    SnapshotFeed feed;
    testing::FeedPublisher publish(feed);
    auto reader = feed.attach();
    publish(desktop("a"));
    // Version 2 has two forms with one id, which a diff that names forms by id cannot tell apart.
    // So neither the step from 1 to 2 nor the one from 2 to 3 can be sent as a change.
    publish(snapshotOf(json::parse(R"({"forms":[{"id":"f1"},{"id":"f1"}]})")));
    publish(desktop("b"));
    publish(desktop("c"));
    SnapshotFeed::Frame frame;
    for (std::uint64_t after : {1, 2}) {
        ASSERT_EQ(feed.poll(reader, after, frame), News::Frame);
        EXPECT_TRUE(frame.whole) << after;
    }
    // From 3 to 4 the ids are unique at both ends, so diffs work again.
    ASSERT_EQ(feed.poll(reader, 3, frame), News::Frame);
    EXPECT_FALSE(frame.whole);
}

TEST(SnapshotFeed, ANewReaderTakesOverAndStartsWhole) {
    SnapshotFeed feed;
    testing::FeedPublisher publish(feed);
    publish(desktop("first"));
    auto old = feed.attach();
    SnapshotFeed::Frame frame;
    ASSERT_EQ(feed.poll(old, 0, frame), News::Frame);
    publish(desktop("second"));
    auto reader = feed.attach();
    // Version 2 is waiting for this reader, but being replaced comes before any news.
    EXPECT_EQ(feed.poll(old, 1, frame), News::Superseded);
    // The page that reconnects has nothing yet: it gets the whole snapshot.
    ASSERT_EQ(feed.poll(reader, 0, frame), News::Frame);
    EXPECT_TRUE(frame.whole);
    EXPECT_EQ(json::parse(frame.json)["forms"][0]["objects"][0]["text"], "second");
    feed.close();
    // Closing comes before everything else: the current reader has a snapshot waiting, the old one
    // was superseded, and both are told Closed.
    EXPECT_EQ(feed.poll(reader, 0, frame), News::Closed);
    EXPECT_EQ(feed.poll(old, 0, frame), News::Closed);
}

TEST(SnapshotFeed, TextsThatAreNotUtf8ReachThePageReplaced) {
    SnapshotFeed feed;
    testing::FeedPublisher publish(feed);
    auto reader = feed.attach();
    publish(desktop("ok"));
    // The field's text, written as the desktop writes it.
    Snapshot bad = desktop("");
    bad.forms[0].objects.clear();
    JsonSnapshotWriter writer(bad.forms[0].objects);
    writer.beginObject();
    writer.text("id", "f1/t");
    // The byte 0xff can't occur in UTF-8. The space after it also ends the escape, which would
    // otherwise take in a following hex digit.
    writer.text("text", "bad \xff byte");
    writer.endObject();
    publish(bad);
    SnapshotFeed::Frame frame;
    ASSERT_EQ(feed.poll(reader, 1, frame), News::Frame);
    ASSERT_EQ(frame.diffs.size(), 1u);
    // EF BF BD is U+FFFD, the replacement character. The diff and the whole snapshot are both
    // checked, since a page may get the text either way.
    EXPECT_NE(frame.diffs[0].find("bad \xEF\xBF\xBD byte"), std::string::npos) << frame.diffs[0];
    ASSERT_EQ(feed.poll(reader, 0, frame), News::Frame);
    EXPECT_NE(frame.json.find("bad \xEF\xBF\xBD byte"), std::string::npos) << frame.json;
}

TEST(SnapshotFeed, TellsItsListenerOfPublishTakeOverRequestAndCloseFromAnyThread) {
    SnapshotFeed feed;
    testing::FeedPublisher publish(feed);
    std::string told;
    // The listener runs on the thread that makes the change, and told has no lock, so it is read
    // only after the join.
    feed.onChange([&] { told += "."; });
    std::thread host([&] {
        publish(desktop("x"));
        feed.attach();
        feed.requestWhole();
        feed.close();
    });
    host.join();
    // One dot each for the publish, the attach, the request and the close.
    EXPECT_EQ(told, "....");
    // An empty function takes the listener away, so the next publish adds no dot.
    feed.onChange({});
    publish(desktop("y"));
    EXPECT_EQ(told, "....");
}

}  // namespace
}  // namespace quen
