#pragma once
// Table services that design objects use.
#include <string>
#include <string_view>
#include <vector>

#include "host/core/Forward.h"

namespace quen {

// The values, as text and in table order, of the column that "TABLE.COLUMN" names.
// Fails on an unknown table or column.
std::vector<std::string> readColumn(Desktop& desktop, std::string_view source);

}  // namespace quen
