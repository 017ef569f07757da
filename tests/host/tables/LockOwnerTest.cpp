// A lock owner may be kept where it outlives the tables' own statics, as in a desktop held in
// a static of a program's own: its end must still find its way out at exit.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "host/tables/RecordLocks.h"

namespace quen {
namespace {

TEST(LockOwnerDeathTest, OneKeptInAStaticEndsCleanlyAtExit) {
    // A fresh process, so that the owner is the first one made there.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            static std::optional<LockOwner> kept;
            kept.emplace("Ann");
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace quen
