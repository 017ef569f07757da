/*
 * Reads a table column named as TABLE.COLUMN. The constructor opens the cursor and settles the
 * column, which values() scans anew at each call; readColumn does both once. Failures of the
 * cursor are raised again with the whole source named.
 */
#include "host/tables/TableServices.h"

#include "host/core/Failure.h"

namespace quen {

ColumnReader::ColumnReader(const TableContext& context, std::string_view source) : source_(source) {
    // The column follows the last ".": the table part may carry its own ".DB".
    std::size_t dot = source.rfind('.');
    // ":Quen:TabText.DB.Text" splits into ":Quen:TabText.DB" and "Text"; a name with an empty part
    // on either side of that dot is refused.
    if (dot == std::string_view::npos || dot == 0 || dot + 1 == source.size())
        fail("the data source \"" + source_ +
             "\" is not of the form TABLE.COLUMN (\":Quen:TabText.Text\")");
    try {
        cursor_.open(context, source.substr(0, dot));
        column_ = cursor_.fieldInfo(source.substr(dot + 1)).name;  // fails on an unknown column
    } catch (const Failure& f) {
        fail("the data source \"" + source_ + "\" cannot be read: " + f.what());
    }
}

std::vector<std::string> ColumnReader::values() {
    try {
        std::vector<std::string> values;
        cursor_.scan([&] { values.push_back(cursor_.field(column_).asString()); });
        return values;
    } catch (const Failure& f) {
        fail("the data source \"" + source_ + "\" cannot be read: " + f.what());
    }
}

std::vector<std::string> readColumn(const TableContext& context, std::string_view source) {
    return ColumnReader(context, source).values();
}

}  // namespace quen
