#pragma once
// What an alias names: a folder of designs and tables, or a PostgreSQL database.
#include <filesystem>
#include <string_view>
#include <variant>

#include "host/tables/DatabaseUrl.h"

namespace quen {

using AliasTarget = std::variant<std::filesystem::path, DatabaseUrl>;

// A database where the text is a database URL (DatabaseUrl.h), else the folder, a relative
// one taken from base; fails on a bad URL.
AliasTarget readAliasTarget(std::string_view text, const std::filesystem::path& base = {});

}  // namespace quen
