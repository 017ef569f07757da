#pragma once
// Tables built from text fixtures: data/tables/<Name>.json becomes the table <Name>, with the
// fixture's columns, primary key, secondary indexes and rows, in the store its target names
// (<Name>.db in a folder, or a table of a database). The format is in docs/tables.md.
#include <filesystem>

#include "host/tables/AliasTarget.h"

namespace quen {

// Builds <Name>.db in the target folder from one fixture file, or the table <Name> in the
// target database, replacing an older one. Fails with a message naming the file, the row or
// column and the fault; a failed build leaves no table.
void buildTable(const std::filesystem::path& fixtureFile, const AliasTarget& target);
// Builds a table from every *.json file of fixturesDir, in name order.
void buildTables(const std::filesystem::path& fixturesDir, const AliasTarget& target);

}  // namespace quen
