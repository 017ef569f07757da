// Record locks between two processes on one table, each the first of its own kind there: a
// desktop made first in its process. Such desktops share the number their processes give
// them, so a lock must name the whole owner, its process, that process's start and the
// desktop, for the second process to be refused a record the first edits. On PostgreSQL the
// server keeps the locks; both stores answer alike.
#include <gtest/gtest.h>

#include <string>

#include "host/desktop/Desktop.h"
#include "host/tables/TCursor.h"
#include "tests/support/HoldingProcess.h"
#include "tests/support/TableStores.h"
#include "tests/support/Tables.h"
#include "tests/support/TestDesktop.h"

namespace quen {
namespace {

using testing::Store;
using testing::StoreUnderTest;
using testing::TestDesktop;
using testing::writeTable;

constexpr const char* kFruit = R"({
  "columns": [{"name": "Name", "type": "A10"}, {"name": "Weight", "type": "S"}],
  "key": ["Name"],
  "rows": [["Apple", 150], ["Banana", 120], ["Cherry", 8]]})";

// Locks the record of that name through the desktop's own owner; true when it is locked.
bool lockRecord(TCursor& c, const TableContext& desktop, const std::string& table,
                const std::string& name) {
    c.open(desktop, ":Data:" + table);
    if (!c.locate("Name", Value(name))) return false;
    c.edit();
    return c.beginChanges();
}

class TwoProcesses : public ::testing::TestWithParam<Store> {
  public:
    void SetUp() override { tables.prepare(); }

    TestDesktop home;  // its folder holds the SQLite tables
    StoreUnderTest tables{GetParam(), home.dir()};
};

TEST_P(TwoProcesses, ARecordOneEditsIsRefusedToTheOtherWhateverTheirDesktopsNumber) {
    if (!tables.available()) return;
    struct Case {
        const char* what;
        const char* first;   // the record the first process edits
        const char* second;  // the record the second then tries
        bool refused;
    } cases[] = {
        {"the same record", "Apple", "Apple", true},
        {"another record", "Apple", "Banana", false},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A table of each case's own, so that no lock of a case before stands in its way.
        const std::string table = "Fruit" + std::to_string(++n);
        writeTable(tables.where(), table, kFruit);
        // The first process: its first desktop since the fork locks the record.
        testing::HoldingProcess first([&](const testing::HoldingProcess::Tell& tell) {
            TestDesktop own;
            own.desktop().setAlias("Data", tables.where());
            TCursor cursor;
            const bool locked = lockRecord(cursor, own.desktop(), table, c.first);
            tell((locked ? "y" : "n") + own.desktop().lockOwner().id());
        });
        // The second process, this one: its first desktop since the fork, numbered as the
        // other's.
        TestDesktop second;
        second.desktop().setAlias("Data", tables.where());
        EXPECT_EQ(first.said(), "y" + second.desktop().lockOwner().id())
            << "the first process locks the record as a desktop of the same number";
        TCursor cursor;
        EXPECT_EQ(!lockRecord(cursor, second.desktop(), table, c.second), c.refused);
        if (c.refused) {
            EXPECT_NE(cursor.lockConflict(), "");
        }
        cursor.close();
        EXPECT_TRUE(first.kill());
    }
}

INSTANTIATE_TEST_SUITE_P(Stores, TwoProcesses, testing::kStores, testing::storeName);

}  // namespace
}  // namespace quen
