#pragma once
// The table store of SQLite files: a table is the table kDataTable of its own file, and its
// records are named by SQLite's record number.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "host/tables/TableStore.h"

namespace quen {

// Opens the file the path names; fails on a file that cannot be opened.
std::shared_ptr<StoredTable> openSqliteTable(const TablePath& path, std::string requested,
                                             const LockOwner& owner);

// The tables of a folder: its plain files whose names end in ".db" (letter case ignored),
// each named without it, sorted. Fails naming the folder when it cannot be read.
std::vector<std::string> sqliteTableNames(const std::filesystem::path& dir);

}  // namespace quen
