#pragma once
// The records beside a place in an order, as ranges that an index on the order reads each from
// its start: a prefix of the order's fields equal to the place's, then one field past it (or
// the id, past the place's id). Read one after another, the ranges give the records nearest
// first, so a store finds the next record, or the next few, in as many index look-ups as the
// order has fields, at any table size. None sorts before every value, as both stores order.
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "host/tables/TableStore.h"

namespace quen {

enum class Compare { Equal, IsNull, IsNotNull, Less, Greater };

struct RangeCondition {
    std::size_t term;  // a field of the order by its place in it; the order's size for the id
    Compare compare;   // against the place's value of that term (none for IsNull, IsNotNull)
};

struct OrderRange {
    std::vector<RangeCondition> where;  // all of them hold
    std::size_t sortFrom = 0;           // sorted by the order's terms from this one, then the id
    bool reversed = false;              // each term sorted against its direction: walking back
};

// The ranges after (or before) the place in an order whose terms sort descending where
// descending says so, nearest first. Without a place: one range of every record, from the
// order's first record (after) or its last (before).
std::vector<OrderRange> rangesBeside(const std::vector<bool>& descending, const OrderPlace* place,
                                     bool after);

// Whether the condition compares with a value of the place's, bound as a parameter.
bool takesValue(Compare compare);

// " WHERE" and the range's conditions in SQL, "" for none: each over its term as the order
// compares it (terms: the order's fields, then the id), a value of the place's written as
// parameter names it, called in the order written.
std::string whereOf(const std::vector<std::string>& terms, const OrderRange& range,
                    const std::function<std::string(const RangeCondition&)>& parameter);

}  // namespace quen
