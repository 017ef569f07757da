/*
 * Turns a place in a sort order into disjoint ranges, and writes one range as an SQL WHERE clause.
 * Each range from rangesBeside is then rendered by whereOf, which asks its callback for the
 * compared values. No state is kept between calls.
 */
#include "host/tables/OrderRanges.h"

namespace quen {

std::vector<OrderRange> rangesBeside(const std::vector<bool>& descending, const OrderPlace* place,
                                     bool after) {
    if (!place) return {OrderRange{{}, 0, !after}};
    const std::size_t terms = descending.size();
    // With two ascending terms, the place (5, none) and after set, this gives: 5, none, greater
    // id; then 5, not none; then first term above 5.
    std::vector<OrderRange> ranges;
    // The longer the prefix held equal, the nearer the range: the whole place first, with
    // only the id past the place's.
    for (std::size_t equal = terms + 1; equal-- > 0;) {
        std::vector<RangeCondition> prefix;
        // In SQL, = never matches NULL, so a missing value needs its own test.
        for (std::size_t t = 0; t < equal; ++t)
            prefix.push_back({t, place->values[t].kind == StoredValue::Kind::Null
                                     ? Compare::IsNull
                                     : Compare::Equal});
        auto add = [&](Compare c) {
            OrderRange r{prefix, equal, !after};
            r.where.push_back({equal, c});
            ranges.push_back(std::move(r));
        };
        // The id ascends whatever the terms do, and descending has no entry at this index.
        if (equal == terms) {
            add(after ? Compare::Greater : Compare::Less);
            continue;
        }
        // Toward greater values of this term, or toward lesser ones, where none lies last.
        bool upward = after != descending[equal];
        bool none = place->values[equal].kind == StoredValue::Kind::Null;
        if (upward) {
            add(none ? Compare::IsNotNull : Compare::Greater);
        } else if (!none) {
            // None sorts lowest, so it comes after the lesser values; from none itself nothing
            // lies lower and no range is added.
            add(Compare::Less);
            add(Compare::IsNull);
        }
    }
    return ranges;
}

bool takesValue(Compare compare) {
    return compare != Compare::IsNull && compare != Compare::IsNotNull;
}

std::string whereOf(const std::vector<std::string>& terms, const OrderRange& range,
                    const std::function<std::string(const RangeCondition&)>& parameter) {
    std::string out;
    for (const RangeCondition& c : range.where) {
        out += out.empty() ? " WHERE " : " AND ";
        out += terms[c.term];
        switch (c.compare) {
            case Compare::IsNull:
                out += " IS NULL";
                // Skips the parameter call below, so placeholders match takesValue.
                continue;
            case Compare::IsNotNull:
                out += " IS NOT NULL";
                continue;
            case Compare::Equal:
                out += " = ";
                break;
            case Compare::Less:
                out += " < ";
                break;
            case Compare::Greater:
                out += " > ";
                break;
        }
        out += parameter(c);
    }
    return out;
}

}  // namespace quen
