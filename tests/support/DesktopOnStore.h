#pragma once
// A test run once for each table store, on a desktop of its own (TestDesktop) whose tables
// live on the store under test: the SQLite files of the desktop's folder, or a schema of the
// test database of the test's own.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/TableStores.h"
#include "tests/support/TestDesktop.h"

namespace quen::testing {

class DesktopOnStore : public ::testing::TestWithParam<Store> {
  protected:
    // Makes the store ready and lets the alias name it; false when the store cannot be had
    // in this run (the test was skipped or failed), and SetUp should return.
    bool useStore(const std::string& alias);

    TestDesktop t;
    StoreUnderTest tables{GetParam(), t.dir()};
};

}  // namespace quen::testing
