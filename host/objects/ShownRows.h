#pragma once
// What a table frame shows of its table: how many records it has, which one is current, and
// the bound fields' values on each shown row. Read from the table only when the frame's data
// changed or the frame moved; drawing and hit-testing read this and never the table.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "host/core/Value.h"

namespace quen {

class TCursor;

class ShownRows {
  public:
    // Reads rows records from top, the values of the named fields (a name the table lacks
    // reads blank), unless nothing it read has moved since: the same rows, the same names,
    // and no change the cursor has seen in between.
    void fill(TCursor& cursor, std::size_t top, std::size_t rows, std::size_t count,
              std::size_t current, std::vector<std::string> names);
    void clear();  // an empty frame: no records

    std::size_t count() const { return count_; }
    std::size_t current() const { return current_; }
    // The value of the index'th named field on the record at position; null when that record
    // is not among the rows read.
    const Value* value(std::size_t position, std::size_t index) const;

  private:
    std::size_t count_ = 0;
    std::size_t current_ = 0;
    std::size_t top_ = 0;
    std::size_t rows_ = 0;
    std::uint64_t changes_ = 0;
    bool filled_ = false;
    std::vector<std::string> names_;
    std::vector<std::vector<Value>> values_;  // per row read, per name
};

}  // namespace quen
