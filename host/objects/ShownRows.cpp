#include "host/objects/ShownRows.h"

#include <algorithm>

#include "host/core/Name.h"
#include "host/tables/TCursor.h"

namespace quen {

void ShownRows::fill(TCursor& cursor, std::size_t rows, std::size_t at,
                     std::vector<std::string> names) {
    cursor.catchUp();
    if (filled_ && (at == askedAt_ || at == current_) && rows == frameRows_ &&
        cursor.changes() == changes_ && cursor.moves() == moves_ && names == names_)
        return;
    clear();
    if (!cursor.hasRecord() || rows == 0) return;
    // As many before the current record as its row asks, the rest after it; where one side
    // runs out, the other fills the frame.
    const std::size_t others = rows - 1;
    std::size_t wantBefore = std::min(at, others);
    auto before = cursor.rowsBeside(false, wantBefore);
    auto after = cursor.rowsBeside(true, others - wantBefore);
    if (after.size() < others - wantBefore && before.size() == wantBefore)
        before = cursor.rowsBeside(false, others - after.size());
    else if (before.size() < wantBefore && after.size() == others - wantBefore)
        after = cursor.rowsBeside(true, others - before.size());

    std::vector<long> columns;
    for (const auto& name : names) {
        long column = -1;
        const auto& fields = cursor.fields();
        for (std::size_t i = 0; i < fields.size(); ++i)
            if (sameName(fields[i].name, name)) column = static_cast<long>(i);
        columns.push_back(column);
    }
    auto shown = [&](std::vector<Value>& record) {
        std::vector<Value> values;
        for (long column : columns)
            values.push_back(column < 0 ? Value::blank()
                                        : std::move(record[static_cast<std::size_t>(column)]));
        values_.push_back(std::move(values));
    };
    std::for_each(before.rbegin(), before.rend(), shown);
    values_.emplace_back();
    std::for_each(after.begin(), after.end(), shown);

    rows_ = values_.size();
    current_ = before.size();
    frameRows_ = rows;
    askedAt_ = at;
    changes_ = cursor.changes();
    moves_ = cursor.moves();
    names_ = std::move(names);
    filled_ = true;
}

void ShownRows::clear() {
    *this = ShownRows();
}

const Value* ShownRows::value(std::size_t row, std::size_t index) const {
    if (row >= values_.size()) return nullptr;
    const auto& values = values_[row];
    return index < values.size() ? &values[index] : nullptr;
}

}  // namespace quen
