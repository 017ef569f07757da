#pragma once
// Makes the Quen directory from the repository's data folder: designs and pictures
// copied, tables built from their text fixtures.
#include <filesystem>

#include "host/tables/AliasTarget.h"

namespace quen {

// Returns the exit status; prints what went wrong. The tables go to tables: a folder or a
// database.
int buildData(const std::filesystem::path& source, const std::filesystem::path& target,
              const AliasTarget& tables);

}  // namespace quen
