#pragma once
// An alias may name a database server instead of a folder: a PostgreSQL connection address
// ("postgresql://user@host:5432/name?sslmode=require"), taken as libpq takes it.
#include <string>
#include <string_view>

namespace quen {

// Whether the alias's target is a database address rather than a folder.
bool isDatabaseAddress(std::string_view target);
// The address as messages may show it: any password left out.
std::string shownAddress(std::string_view address);

}  // namespace quen
