#include "host/tables/TableServices.h"

#include "host/core/Failure.h"
#include "host/tables/TCursor.h"

namespace quen {

std::vector<std::string> readColumn(const TableContext& context, std::string_view source) {
    // The column follows the last ".": the table part may carry its own ".DB".
    std::size_t dot = source.rfind('.');
    if (dot == std::string_view::npos || dot == 0 || dot + 1 == source.size())
        fail("the data source \"" + std::string(source) +
             "\" is not of the form TABLE.COLUMN (\":Quen:TabText.Text\")");
    std::string_view table = source.substr(0, dot);
    std::string_view column = source.substr(dot + 1);
    try {
        TCursor cursor;
        cursor.open(context, table);
        std::string name = cursor.fieldInfo(column).name;  // fails on an unknown column
        std::vector<std::string> values;
        cursor.scan([&] { values.push_back(cursor.field(name).asString()); });
        cursor.close();
        return values;
    } catch (const Failure& f) {
        fail("the data source \"" + std::string(source) + "\" cannot be read: " + f.what());
    }
}

}  // namespace quen
