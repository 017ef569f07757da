// Sessions with desktops of their own, each on its own thread: the first set up before
// anyone asks, one that cannot be set up reported, an idle one ended with its forms closed
// as a person closes them, one whose page is gone told so.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/sessions/Session.h"
#include "app/sessions/Sessions.h"
#include "host/desktop/Desktop.h"
#include "host/desktop/OpenForm.h"
#include "host/objects/Object.h"
#include "tests/support/TestDesktop.h"

namespace quen {
namespace {

using namespace std::chrono_literals;

bool within(std::chrono::milliseconds wait, const std::function<bool()>& done) {
    for (auto until = std::chrono::steady_clock::now() + wait;
         std::chrono::steady_clock::now() < until; std::this_thread::sleep_for(5ms))
        if (done()) return true;
    return done();
}

class SessionsTest : public ::testing::Test {
  protected:
    // Each desktop opens two forms that count their close events.
    Session::Runner runner() {
        return [this](Session& session) {
            testing::TestDesktop t;
            t.writeDesign("One", R"({"title": "One", "page": {"w": 1000, "h": 1000}})");
            t.desktop().addModule({"One", false, [this](OpenForm& form) {
                                       form.root().bind("close", [this](Call&) {
                                           ++closed;
                                           return Value();
                                       });
                                   }});
            t.desktop().setInput(&session.input());
            try {
                t.desktop().openForm("One");
                t.desktop().openForm("One");
            } catch (const Failure& f) {
                return session.ready(f.what());
            }
            desktops.fetch_add(1);
            session.ready("");
            t.desktop().run();
            formsLeft = static_cast<int>(t.desktop().forms().size());
        };
    }

    ManualClock clock;
    std::atomic<int> closed = 0;
    std::atomic<int> desktops = 0;
    std::atomic<int> formsLeft = -1;  // once a desktop stopped
};

TEST_F(SessionsTest, TheFirstDesktopIsReadyBeforeTheFirstBrowserComes) {
    Sessions sessions(clock, {}, runner());
    EXPECT_EQ(sessions.prepare(), "");
    EXPECT_EQ(desktops, 1);
    auto first = sessions.open();
    ASSERT_TRUE(first);
    EXPECT_EQ(desktops, 1) << "the first browser takes the desktop made before";
    auto second = sessions.open();
    ASSERT_TRUE(second);
    EXPECT_EQ(second->waitReady(), "");
    EXPECT_EQ(desktops, 2);
    EXPECT_NE(first->id(), second->id());
    EXPECT_EQ(first->id().size(), 64u);
}

TEST_F(SessionsTest, ADesktopThatCannotBeSetUpIsReported) {
    Sessions sessions(clock, {}, [](Session& session) { session.ready("no such form"); });
    EXPECT_EQ(sessions.prepare(), "no such form");
}

TEST_F(SessionsTest, AnIdleSessionClosesItsFormsAndStops) {
    SessionLimits limits;
    limits.idleMs = 60'000;
    Sessions sessions(clock, limits, runner());
    auto idle = sessions.open();
    ASSERT_EQ(idle->waitReady(), "");
    clock.advance(59'000);
    sessions.endIdle();
    EXPECT_TRUE(sessions.find(idle->id()));
    clock.advance(1'000);
    sessions.endIdle();
    EXPECT_FALSE(sessions.find(idle->id()));
    EXPECT_TRUE(within(5s, [&] { return idle->finished(); }));
    EXPECT_EQ(formsLeft, 0);
    EXPECT_GE(closed, 2) << "the forms closed as a person closes them, with their close events";
    EXPECT_FALSE(idle->input().push({InputKind::Key, {}, "Tab", 0}));
}

// A page gone for the grace time is told once on its desktop; a page that comes back within
// it, or a second tab still open, keeps it from being told.
TEST_F(SessionsTest, APageGoneForTheGraceTimeIsToldOnceOnItsDesktop) {
    SessionLimits limits;
    limits.pageGraceMs = 30'000;
    Sessions sessions(clock, limits, runner());
    std::atomic<int> told = 0;
    sessions.onPageGone([&](Desktop&) { ++told; });
    auto s = sessions.open();
    ASSERT_EQ(s->waitReady(), "");
    auto after = [&](std::int64_t ms) {
        clock.advance(ms);
        sessions.endIdle();
        // What was posted has run once a task posted after it has.
        std::promise<void> ran;
        s->input().post([&](Desktop&) { ran.set_value(); });
        ran.get_future().wait();
    };
    after(60'000);
    EXPECT_EQ(told, 0) << "a session whose page never came is not told";
    s->attach("one");
    s->attach("two");
    sessions.streamEnded(*s);
    after(40'000);
    EXPECT_EQ(told, 0) << "told while a second tab is still open";
    sessions.streamEnded(*s);
    after(29'000);
    EXPECT_EQ(told, 0) << "told before the grace time";
    s->attach("three");
    sessions.streamEnded(*s);
    after(29'000);
    EXPECT_EQ(told, 0) << "the page came back: its time counts from its last going";
    after(1'000);
    EXPECT_EQ(told, 1);
    after(60'000);
    EXPECT_EQ(told, 1) << "told again while still gone";
    s->attach("four");
    sessions.streamEnded(*s);
    after(30'000);
    EXPECT_EQ(told, 2) << "not told of the next time it went";
}

// The demonstration's desktop, ended idle or by a logout: its user form closes before the
// class form it forwards to, so no close fails and nothing reaches stderr.
TEST(EndedSessions, CloseTheUserFormBeforeTheClassFormWithoutAFailure) {
    for (bool idle : {true, false}) {
        SCOPED_TRACE(idle ? "ended idle" : "logged out");
        ManualClock clock;
        SessionLimits limits;
        limits.idleMs = 60'000;
        std::mutex mutex;
        std::vector<std::string> transcript;
        Sessions sessions(clock, limits, [&](Session& session) {
            testing::TestDesktop t(/*shipped=*/true);
            t.desktop().setInput(&session.input());
            t.desktop().openForm("Pravel");
            session.ready("");
            t.desktop().run();
            std::lock_guard lock(mutex);
            transcript = t.desktop().transcript().lines();
        });
        auto session = sessions.open();
        ASSERT_EQ(session->waitReady(), "");
        ::testing::internal::CaptureStderr();
        if (idle) {
            clock.advance(60'000);
            sessions.endIdle();
        } else {
            sessions.end(session->id());
        }
        const bool finished = within(10s, [&] { return session->finished(); });
        const std::string written = ::testing::internal::GetCapturedStderr();
        ASSERT_TRUE(finished);
        EXPECT_EQ(written, "");
        std::lock_guard lock(mutex);
        const auto at = [&](const std::string& line) {
            return std::find(transcript.begin(), transcript.end(), line) - transcript.begin();
        };
        EXPECT_LT(at("form \"quenexample\" closed"), at("form \"Corvane\" closed"));
        EXPECT_LT(at("form \"Corvane\" closed"), static_cast<long>(transcript.size()));
    }
}

}  // namespace
}  // namespace quen
