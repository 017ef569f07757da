#pragma once
// Tables for tests: a fixture written as JSON text and built into a folder or a database.
#include <string>

#include "host/tables/AliasTarget.h"

namespace quen::testing {

// Writes <name>.json beside the tables (in the folder's fixtures) and builds <name>.db in the
// folder, or the table <name> in the database.
void writeTable(const AliasTarget& target, const std::string& name, const std::string& json);

}  // namespace quen::testing
