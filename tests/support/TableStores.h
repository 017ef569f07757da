#pragma once
// The table stores a table-layer test runs on, one test per store: the SQLite files of a
// folder, and the test run's PostgreSQL server (tests/support/Postgres.h: a test on it skips,
// or fails where the server is required, when there is none).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "host/tables/AliasTarget.h"

namespace quen::testing {

enum class Store { Sqlite, Postgres };

inline const auto kStores = ::testing::Values(Store::Sqlite, Store::Postgres);
std::string storeName(const ::testing::TestParamInfo<Store>& info);

// Where one test's tables live: the folder it is given, or a schema of the test database of
// its own, made empty for it and dropped at its end.
class StoreUnderTest {
  public:
    StoreUnderTest(Store store, std::filesystem::path folder);
    // Makes the tables' place ready, once; call from SetUp(), which returns when !available().
    void prepare();
    ~StoreUnderTest();
    StoreUnderTest(const StoreUnderTest&) = delete;
    StoreUnderTest& operator=(const StoreUnderTest&) = delete;

    // False when the store cannot be had in this run: the test was skipped or failed.
    bool available() const { return !text_.empty(); }
    Store store() const { return store_; }
    // What an alias and writeTable take: the folder, or the database; and as text.
    const AliasTarget& where() const { return where_; }
    const std::string& whereText() const { return text_; }
    // Runs SQL on the table as another program would (writing no notice, taking no lock),
    // "{T}" standing for the table's own name in the store.
    void runElsewhere(const std::string& table, std::string sql) const;

  private:
    Store store_;
    std::filesystem::path folder_;
    AliasTarget where_;
    std::string text_;    // empty until prepared
    std::string server_;  // the test database's address, for PostgreSQL
    std::string schema_;
};

}  // namespace quen::testing
