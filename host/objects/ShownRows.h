#pragma once
// What a table frame shows of its table: the records on its rows around the current one, and
// the bound fields' values on each. Read from the table only when the frame's data changed or
// its record moved; drawing and hit-testing read this and never the table. The rows are read
// by key beside the current record, so showing them costs the same at any table size.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "host/core/Value.h"
#include "host/tables/TableStore.h"

namespace quen {

class TCursor;

class ShownRows {
  public:
    // Reads the records around the cursor's current one for a frame of rows rows, the current
    // one on the row at, or as near to it as keeps the frame as full as the records allow: the
    // values of the named fields (a name the table lacks reads blank). Reads nothing when
    // nothing it read has moved since: the same rows, the same names, and neither a change
    // nor a move the cursor has seen in between. Without a current record, no rows.
    void fill(TCursor& cursor, std::size_t rows, std::size_t at, std::vector<std::string> names);
    // After the cursor moved delta records from the current one: shows the same rows with
    // another one current, reading nothing, when the record it came to is among them and the
    // cursor has seen no change since they were read. False otherwise: fill reads them.
    bool moveWithin(const TCursor& cursor, long delta);
    // After the cursor caught up with changes told record by record (TCursor::catchUpTold):
    // shows them on the rows they are on, reading nothing, when none of them can move a record
    // into the rows or out of them. False otherwise: fill reads the rows.
    // A change another process made is read only when its record is on a row.
    bool follow(TCursor& cursor, std::vector<TableChange>& told);
    void clear();  // an empty frame: no records

    // Grows each time the rows or the current one among them change.
    std::uint64_t version() const { return version_; }
    std::size_t rows() const { return rows_; }        // the rows that show a record
    std::size_t current() const { return current_; }  // the current record's row
    // Whether a record comes after (or before) the current one, shown or not.
    bool hasRecordBeside(bool after) const;
    // Where the record on another row stands, to move the cursor to it, while the cursor has
    // seen no change since the rows were read; null otherwise.
    const OrderPlace* placeOn(const TCursor& cursor, long row) const;
    // The value of the index'th named field on a row, as read; null when no record shows
    // there. The current row's bound fields show their own values, which may be typed.
    const Value* value(std::size_t row, std::size_t index) const;

  private:
    // Whether both show the same records with the same values, the same one current.
    bool sameRows(const ShownRows& other) const;

    std::size_t rows_ = 0;
    std::size_t current_ = 0;
    std::size_t frameRows_ = 0;
    std::size_t askedAt_ = 0;
    std::uint64_t changes_ = 0;
    std::uint64_t moves_ = 0;
    bool filled_ = false;
    bool moreAbove_ = false;  // a record before the top row
    bool moreBelow_ = false;  // a record after the bottom row
    std::vector<std::string> names_;
    std::vector<long> columns_;               // each name's field, -1 for none
    std::vector<std::vector<Value>> values_;  // per row, per name
    std::vector<OrderPlace> places_;          // per row; none on the current one
    std::uint64_t version_ = 0;
};

}  // namespace quen
