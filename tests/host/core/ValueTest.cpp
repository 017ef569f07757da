#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "host/core/Dates.h"
#include "host/core/Value.h"

namespace quen {
namespace {

// One value of every kind, texts short and long (beyond the string's own buffer).
std::vector<std::pair<const char*, Value>> everyKind() {
    return {
        {"unassigned", Value()},
        {"blank", Value::blank()},
        {"logical", Value(true)},
        {"small integer", Value(std::int16_t{-7})},
        {"long integer", Value(std::int32_t{123456})},
        {"number", Value(2.5)},
        {"short text", Value("ab")},
        {"long text", Value(std::string(100, 'x'))},
        {"date", Value(makeDate(2024, 2, 29))},
    };
}

// What a value holds, for comparing two of them by kind and content.
std::string shown(const Value& v) {
    if (v.kind() == ValueKind::Unassigned || v.kind() == ValueKind::Blank)
        return kindName(v.kind());
    return std::string(kindName(v.kind())) + ":" + v.asString();
}

// Every pair of kinds: a copy leaves its source as it was, a move leaves it a valid value,
// and an assignment over a text or over a plain value ends with exactly the new value.
TEST(Value, CopiesMovesAndAssignmentsBetweenEveryPairOfKinds) {
    for (const auto& [fromName, from] : everyKind())
        for (const auto& [toName, to] : everyKind()) {
            SCOPED_TRACE(std::string(fromName) + " over " + toName);
            const std::string expected = shown(from);

            Value copied(from);
            EXPECT_EQ(shown(copied), expected);
            Value assigned(to);
            assigned = from;
            EXPECT_EQ(shown(assigned), expected);
            EXPECT_EQ(shown(from), expected);

            Value source(from);
            Value moved(std::move(source));
            EXPECT_EQ(shown(moved), expected);
            Value moveAssigned(to);
            Value again(from);
            moveAssigned = std::move(again);
            EXPECT_EQ(shown(moveAssigned), expected);
            // What was moved from can still be assigned and read.
            source = to;
            again = Value("reused");
            EXPECT_EQ(shown(source), shown(to));
            EXPECT_EQ(again.asString(), "reused");
        }
}

TEST(Value, AssigningAValueToItselfKeepsIt) {
    for (auto [name, v] : everyKind()) {
        SCOPED_TRACE(name);
        const std::string expected = shown(v);
        Value& same = v;
        v = same;
        EXPECT_EQ(shown(v), expected);
    }
}

}  // namespace
}  // namespace quen
