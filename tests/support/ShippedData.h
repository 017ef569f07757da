#pragma once
// The built Quen directory copied for one test, so that tests run side by side never write
// into a folder they share.
#include <filesystem>

namespace quen::testing {

// Copies the built Quen directory's designs, tables and pictures into dir (made when
// missing). SQLite's side files of tables being read elsewhere are not taken, nor is any
// file gone by the time it is copied.
void copyShippedData(const std::filesystem::path& dir);

}  // namespace quen::testing
