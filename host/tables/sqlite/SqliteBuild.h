#pragma once
// Building a table file from a definition: <Name>.db in a folder, whose table kDataTable has
// the definition's fields, primary key, secondary indexes and rows.
#include <filesystem>
#include <string>

#include "host/tables/TableDefinition.h"

namespace quen {

// Writes the file for the table name in the folder, replacing an older one in any letter
// case, with its write-ahead log. source names the definition in messages; a failed build
// leaves no half-made file.
void buildSqliteTable(const TableDefinition& table, const std::string& name,
                      const std::filesystem::path& folder, const std::string& source);

}  // namespace quen
