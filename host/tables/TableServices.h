#pragma once
// Table services that design objects use.
#include <string>
#include <string_view>
#include <vector>

#include "host/tables/TableContext.h"

namespace quen {

// The values, as text and in table order, of the column that "TABLE.COLUMN" names.
// Fails on an unknown table or column.
std::vector<std::string> readColumn(const TableContext& context, std::string_view source);

}  // namespace quen
