#pragma once
// The table store of SQLite files: a table is the table kDataTable of its own file, and its
// records are named by SQLite's record number.
#include <memory>
#include <string>

#include "host/tables/TableStore.h"

namespace quen {

// Opens the file the path names; fails on a file that cannot be opened.
std::shared_ptr<StoredTable> openSqliteTable(const TablePath& path, std::string requested,
                                             const LockOwner& owner);

}  // namespace quen
