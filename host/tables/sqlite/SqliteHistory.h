#pragma once
// The history of a table file, kept in the file itself (the table kHistoryTable, History.h):
// written in the change's own transaction, so that the change and its row land together.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "host/tables/History.h"
#include "host/tables/sqlite/Sqlite.h"

namespace quen::history {

// The history table of the file, made when it has none (a change to the file's schema).
void ensureTable(sql::Database& db);
// The statement that adds a row, to bind with bindRow() and step; prepare it once the table
// is there.
sql::Statement prepareInsert(sql::Database& db);
void bindRow(sql::Statement& insert, const HistoryRow& row);
// The file's rows, of one key or all, oldest first; none when it has no history table.
std::vector<HistoryRow> read(sql::Database& db, const std::optional<std::string>& key);
// Drops the rows older than time from every table file of the folder; how many went.
std::size_t dropOlder(const std::filesystem::path& folder, const std::string& time);

}  // namespace quen::history
