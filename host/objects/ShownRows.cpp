#include "host/objects/ShownRows.h"

#include "host/core/Name.h"
#include "host/tables/TCursor.h"

namespace quen {

void ShownRows::fill(TCursor& cursor, std::size_t top, std::size_t rows, std::size_t count,
                     std::size_t current, std::vector<std::string> names) {
    count_ = count;
    current_ = current;
    if (filled_ && top == top_ && rows == rows_ && cursor.changes() == changes_ && names == names_)
        return;
    filled_ = false;
    std::vector<long> columns;
    for (const auto& name : names) {
        long column = -1;
        const auto& fields = cursor.fields();
        for (std::size_t i = 0; i < fields.size(); ++i)
            if (sameName(fields[i].name, name)) column = static_cast<long>(i);
        columns.push_back(column);
    }
    values_.clear();
    for (auto& record : cursor.rowsAt(top, rows)) {
        std::vector<Value> shown;
        for (long column : columns)
            shown.push_back(column < 0 ? Value::blank()
                                       : std::move(record[static_cast<std::size_t>(column)]));
        values_.push_back(std::move(shown));
    }
    top_ = top;
    rows_ = rows;
    changes_ = cursor.changes();  // after the read, which may have caught up with the table
    names_ = std::move(names);
    filled_ = true;
}

void ShownRows::clear() {
    *this = ShownRows();
}

const Value* ShownRows::value(std::size_t position, std::size_t index) const {
    if (position < top_ || position - top_ >= values_.size()) return nullptr;
    const auto& row = values_[position - top_];
    return index < row.size() ? &row[index] : nullptr;
}

}  // namespace quen
