// The design lock of a file holds across processes: another process is refused and told the
// holder's name, and the lock goes with its holder's handle and with its killed process.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/designer/DesignLocks.h"
#include "tests/support/HoldingProcess.h"
#include "tests/support/TempFolder.h"

namespace quen {
namespace {

namespace fs = std::filesystem;

class DesignLocksTest : public ::testing::Test {
  protected:
    void SetUp() override { std::ofstream(file()) << "{}\n"; }
    fs::path file() const { return dir / "Example.json"; }

    testing::TempFolder dir{"design-locks"};
    DesignLocks locks;
};

TEST_F(DesignLocksTest, OneHolderAtATimeWhoGivesItBackWithTheHandle) {
    auto ann = locks.take(file(), "ann");
    ASSERT_TRUE(ann);
    EXPECT_EQ(locks.holder(file()), "ann");
    EXPECT_FALSE(locks.take(file(), "bob")) << "another session of the same process";
    EXPECT_FALSE(DesignLocks().take(file(), "bob")) << "through locks of its own";
    EXPECT_EQ(locks.holder(dir / "Other.json"), "") << "each file has a lock of its own";
    EXPECT_TRUE(locks.take(dir / "Other.json", "bob"));
    ann.reset();
    EXPECT_EQ(locks.holder(file()), "");
    EXPECT_FALSE(fs::exists(DesignLocks::lockFileOf(file()))) << "nothing is left beside it";
    auto bob = locks.take(file(), "bob");
    ASSERT_TRUE(bob);
    EXPECT_EQ(locks.holder(file()), "bob");
}

TEST_F(DesignLocksTest, HoldAcrossProcessesAndGoWithAKilledHolder) {
    // Another program designing the same file, until it is killed.
    testing::HoldingProcess other([&](const testing::HoldingProcess::Tell& tell) {
        auto held = DesignLocks().take(file(), "ann");
        tell(held ? "y" : "n");
    });
    ASSERT_EQ(other.said(), "y");

    EXPECT_FALSE(locks.take(file(), "bob"));
    EXPECT_EQ(locks.holder(file()), "ann") << "the second designer is told who holds it";

    ASSERT_TRUE(other.kill());
    EXPECT_TRUE(fs::exists(DesignLocks::lockFileOf(file()))) << "a killed holder cleans nothing";
    EXPECT_EQ(locks.holder(file()), "") << "its lock went with it";
    auto bob = locks.take(file(), "bob");
    ASSERT_TRUE(bob);
    EXPECT_EQ(locks.holder(file()), "bob");
}

}  // namespace
}  // namespace quen
