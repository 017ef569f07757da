#pragma once
// Table services that design objects use.
#include <string>
#include <string_view>
#include <vector>

#include "host/tables/TCursor.h"
#include "host/tables/TableContext.h"

namespace quen {

// The column that "TABLE.COLUMN" names, kept open so that whoever shows its values can
// tell when its table changed. Fails on an unknown table or column.
class ColumnReader {
  public:
    ColumnReader(const TableContext& context, std::string_view source);
    // The values, as text and in table order.
    std::vector<std::string> values();
    // Whether values() may now differ: see TCursor::mayHaveChanged.
    bool mayHaveChanged(bool askFile) { return cursor_.mayHaveChanged(askFile); }

  private:
    std::string source_;
    TCursor cursor_;
    std::string column_;
};

// The values of the column that source names, read once.
std::vector<std::string> readColumn(const TableContext& context, std::string_view source);

}  // namespace quen
