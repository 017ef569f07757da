#pragma once
// Table names: ":Alias:Name", ":Alias:Name.DB" or "Name" (the default alias) name one SQLite
// file "<Name>.db" in the alias directory, letter case ignored. Inside the file the table
// is the SQLite table kDataTable.
#include <filesystem>
#include <string>
#include <string_view>

#include "host/tables/TableContext.h"

namespace quen {

inline constexpr std::string_view kTableExtension = ".db";
inline constexpr std::string_view kDataTable = "data";

struct TablePath {
    std::filesystem::path file;  // the one file the name resolves to
    std::string name;            // the table's name without alias and extension, as asked
};

// Resolves a table name to its file. Fails, naming the table and why, on an unknown alias,
// a name that would reach outside the alias directory, no matching file, or more than one.
TablePath resolveTable(const TableContext& context, std::string_view spec);

// "<name>.db": the file a table of that name is kept in.
std::string tableFileName(std::string_view name);

}  // namespace quen
