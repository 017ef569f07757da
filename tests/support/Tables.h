#pragma once
// Tables for tests: a fixture written as JSON text and built into a directory.
#include <filesystem>
#include <string>

namespace quen::testing {

// Writes <name>.json beside the tables (in dir/fixtures) and builds <name>.db in dir; dir may
// be a database's address instead, which gets the table <name>.
void writeTable(const std::filesystem::path& dir, const std::string& name, const std::string& json);

}  // namespace quen::testing
