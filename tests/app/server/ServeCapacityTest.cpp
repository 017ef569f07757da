// The sessions and connections one quen serve holds: what the flags say, else what the
// machine's descriptors and memory hold.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include "app/server/ServeCapacity.h"

namespace quen {
namespace {

TEST(ServeCapacity, KeepsWhatTheFlagsSayAndDerivesTheRestFromTheMachine) {
    struct Case {
        std::size_t sessions, connections;
    };
    for (Case given : {Case{0, 0}, Case{10, 0}, Case{0, 100}, Case{7, 40}}) {
        SCOPED_TRACE(testing::Message() << given.sessions << " sessions, " << given.connections
                                        << " connections asked");
        ServeCapacity c = serveCapacity(given.sessions, given.connections);
        if (given.sessions) {
            EXPECT_EQ(c.sessions, given.sessions);
        }
        if (given.connections) {
            EXPECT_EQ(c.connections, given.connections);
        }
        EXPECT_GE(c.sessions, 1u);
        // A derived session count leaves each session its stream and its inputs' connection.
        if (!given.sessions) {
            EXPECT_LE(c.sessions * 2, c.connections);
        }
    }
}

TEST(ServeCapacity, RaisesTheDescriptorLimitAndLeavesSomeForTheTables) {
    ServeCapacity c = serveCapacity(0, 0);
    rlimit files{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &files), 0);
    EXPECT_EQ(files.rlim_cur, files.rlim_max);
    if (files.rlim_cur != RLIM_INFINITY) {
        EXPECT_LT(c.connections, files.rlim_cur);
    }
}

}  // namespace
}  // namespace quen
