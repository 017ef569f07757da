/*
 * Holds a copy of the records around a cursor's current one, together with the cursor's change and
 * move counts at the time of reading. fill builds the copy; moveWithin, follow and placeOn check
 * it against one of those counts before they rely on it. When moveWithin or follow returns false,
 * the rows have to be read again through fill. The version number lets a reader tell whether the
 * rows it last saw still stand.
 */
#include "host/objects/ShownRows.h"

#include <algorithm>

#include "host/core/Name.h"
#include "host/tables/TCursor.h"

namespace quen {

void ShownRows::fill(TCursor& cursor, std::size_t rows, std::size_t at,
                     std::vector<std::string> names) {
    // Catching up comes first so that the counts compared below take in changes the cursor had not
    // yet seen.
    cursor.catchUp();
    if (filled_ && (at == askedAt_ || at == current_) && rows == frameRows_ &&
        cursor.changes() == changes_ && cursor.moves() == moves_ && names == names_)
        return;
    // Read again, the same rows may come back as they were: the version then stays.
    const ShownRows was = std::move(*this);
    // Moving from this object only copies its plain numbers, so version_ is still here for clear
    // to raise.
    clear();
    if (!cursor.hasRecord() || rows == 0) return;
    // As many before the current record as its row asks and the rest after it, each side with
    // one more, to know whether records lie beyond the rows shown; where one side runs out,
    // the other is read again to fill the frame.
    const std::size_t others = rows - 1;
    // With rows 5, at 2 and one record before the current one, before returns 1 of the 3 asked and
    // after returns 3. The after side is then read again for 4, of which 3 are shown and the
    // fourth sets moreBelow_; the current record lands on row 1. The early return on zero rows
    // keeps rows - 1 from wrapping.
    const std::size_t wantBefore = std::min(at, others);
    auto before = cursor.recordsBeside(false, wantBefore + 1);
    auto after = cursor.recordsBeside(true, others - wantBefore + 1);
    if (after.size() < others - wantBefore && before.size() > wantBefore)
        before = cursor.recordsBeside(false, others - after.size() + 1);
    else if (before.size() < wantBefore && after.size() > others - wantBefore)
        after = cursor.recordsBeside(true, others - before.size() + 1);
    std::size_t shownBefore = std::min(wantBefore, before.size());
    const std::size_t shownAfter = std::min(others - shownBefore, after.size());
    // Rows the after side cannot fill go back to the before side: with 5 rows, at 2 and nothing
    // after, shownBefore grows from 2 to 4.
    shownBefore = std::min(before.size(), others - shownAfter);
    moreAbove_ = before.size() > shownBefore;
    moreBelow_ = after.size() > shownAfter;
    // Both lists run from the nearest record outward, so cutting the end drops the farthest ones,
    // and before is walked backwards to put it in display order.
    before.resize(shownBefore);
    after.resize(shownAfter);

    std::vector<long> columns;
    for (const auto& name : names) {
        long column = -1;
        const auto& fields = cursor.fields();
        for (std::size_t i = 0; i < fields.size(); ++i)
            if (sameName(fields[i].name, name)) column = static_cast<long>(i);
        columns.push_back(column);
    }
    auto shown = [&](StoredRecord& record) {
        std::vector<Value> values;
        for (long column : columns)
            values.push_back(column < 0 ? Value::blank()
                                        : std::move(record.row[static_cast<std::size_t>(column)]));
        values_.push_back(std::move(values));
        places_.push_back(std::move(record.place));
    };
    std::for_each(before.rbegin(), before.rend(), shown);
    // The current record's own, for when the current record moves to another shown row.
    std::vector<Value> current;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        Value v = Value::blank();
        if (columns[i] >= 0) cursor.fieldValue(names[i], v);
        current.push_back(std::move(v));
    }
    values_.push_back(std::move(current));
    places_.emplace_back();  // the cursor's own
    std::for_each(after.begin(), after.end(), shown);

    rows_ = values_.size();
    current_ = before.size();
    frameRows_ = rows;
    askedAt_ = at;
    changes_ = cursor.changes();
    moves_ = cursor.moves();
    names_ = std::move(names);
    columns_ = std::move(columns);
    filled_ = true;
    // clear raised the version by one; equal rows take the old number back.
    if (was.filled_ && was.sameRows(*this)) version_ = was.version_;
}

bool ShownRows::sameRows(const ShownRows& other) const {
    if (rows_ != other.rows_ || current_ != other.current_ || moreAbove_ != other.moreAbove_ ||
        moreBelow_ != other.moreBelow_ || names_ != other.names_ || values_ != other.values_)
        return false;
    for (std::size_t row = 0; row < places_.size(); ++row)
        if (places_[row].id != other.places_[row].id) return false;
    return true;
}

bool ShownRows::follow(TCursor& cursor, std::vector<TableChange>& told) {
    if (!filled_ || cursor.moves() != moves_) return false;
    for (const TableChange& change : told)
        if (!cursor.keepsPlaces(change)) return false;
    bool shown = false;
    for (TableChange& change : told) {
        if (change.id == cursor.recordId()) shown = true;
        for (std::size_t row = 0; row < rows_; ++row) {
            if (row == current_ || places_[row].id != change.id) continue;
            // columns_ holds indexes into the cursor's fields, so a row of another width is turned
            // down before it is indexed.
            if (!cursor.readTold(change) || change.row.size() != cursor.fields().size())
                return false;
            shown = true;
            for (std::size_t i = 0; i < columns_.size(); ++i)
                if (columns_[i] >= 0)
                    values_[row][i] = change.row[static_cast<std::size_t>(columns_[i])];
        }
    }
    // Taken over even when no shown row is touched, so that later checks against the count still
    // pass while the version stays.
    changes_ = cursor.changes();
    if (!shown) return true;
    // The current record's own, which the cursor caught up with.
    for (std::size_t i = 0; i < columns_.size() && current_ < values_.size(); ++i) {
        Value v = Value::blank();
        if (columns_[i] >= 0) cursor.fieldValue(names_[i], v);
        values_[current_][i] = std::move(v);
    }
    ++version_;
    return true;
}

bool ShownRows::moveWithin(const TCursor& cursor, long delta) {
    if (!filled_ || cursor.changes() != changes_ || !cursor.hasRecord()) return false;
    const long row = static_cast<long>(current_) + delta;
    if (row < 0 || row >= static_cast<long>(rows_)) return false;
    // askedAt_ and moves_ follow along, so a fill for this row finds nothing to read.
    current_ = askedAt_ = static_cast<std::size_t>(row);
    moves_ = cursor.moves();
    ++version_;
    return true;
}

// The pointer leads into places_ and holds only until the rows are next read or cleared.
const OrderPlace* ShownRows::placeOn(const TCursor& cursor, long row) const {
    if (!filled_ || cursor.changes() != changes_ || row < 0 || row >= static_cast<long>(rows_) ||
        row == static_cast<long>(current_))
        return nullptr;
    return &places_[static_cast<std::size_t>(row)];
}

bool ShownRows::hasRecordBeside(bool after) const {
    return after ? current_ + 1 < rows_ || moreBelow_ : current_ > 0 || moreAbove_;
}

void ShownRows::clear() {
    // Carried across the reset, which would otherwise start the version at 0 again and let it
    // repeat earlier numbers.
    const std::uint64_t version = version_;
    *this = ShownRows();
    version_ = version + 1;
}

const Value* ShownRows::value(std::size_t row, std::size_t index) const {
    if (row >= values_.size()) return nullptr;
    const auto& values = values_[row];
    return index < values.size() ? &values[index] : nullptr;
}

}  // namespace quen
