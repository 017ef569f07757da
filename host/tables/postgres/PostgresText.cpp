/*
 * Turns field types and values into the texts PostgreSQL takes, and its texts back into types and
 * values. One pair of functions handles column types and the other the values in them, with no
 * shared state. What cannot be read back gives nullopt for a column type and a failure for a
 * value.
 */
#include "host/tables/postgres/PostgresText.h"

#include <charconv>
#include <cstdint>
#include <limits>

#include "host/core/Failure.h"
#include "host/core/Name.h"

namespace quen {

// An A10 field gives character varying(10) COLLATE "C". fromPostgresType would refuse that text,
// as it reads the type without its collation.
std::string postgresType(FieldType type) {
    switch (type.kind) {
        case FieldKind::Alpha:
            return "character varying(" + std::to_string(type.width) + ") COLLATE \"C\"";
        case FieldKind::Short:
            return "smallint";
        case FieldKind::Long:
            return "integer";
        case FieldKind::Number:
            return "double precision";
        case FieldKind::Date:
            return "date";
        case FieldKind::Logical:
            return "boolean";
    }
    return "?";
}

std::optional<FieldType> fromPostgresType(std::string_view declared) {
    if (declared == "smallint") return FieldType{FieldKind::Short, 0};
    if (declared == "integer") return FieldType{FieldKind::Long, 0};
    if (declared == "double precision") return FieldType{FieldKind::Number, 0};
    if (declared == "date") return FieldType{FieldKind::Date, 0};
    if (declared == "boolean") return FieldType{FieldKind::Logical, 0};
    constexpr std::string_view varchar = "character varying(";
    // In character varying(10) the prefix takes 18 of the 21 characters and the closing bracket
    // one, which leaves "10" as the width. A bare character varying is refused.
    if (declared.size() > varchar.size() && declared.substr(0, varchar.size()) == varchar &&
        declared.back() == ')')
        return alphaOfWidth(declared.substr(varchar.size(), declared.size() - varchar.size() - 1));
    return std::nullopt;
}

std::optional<std::string> toPostgresText(FieldType type, const Value& value) {
    if (value.isBlank()) {
        // PostgreSQL sorts NULL after all values in ascending order but "" before other texts, so
        // this keeps blank text first.
        if (type.kind == FieldKind::Alpha) return std::string();
        return std::nullopt;
    }
    switch (type.kind) {
        case FieldKind::Alpha:
            return value.asString();
        case FieldKind::Short:
        case FieldKind::Long:
            return std::to_string(value.asInt());
        case FieldKind::Number: {
            // The shortest text that reads back as the same number.
            char buf[32];
            // Such a text has at most 24 characters, so the buffer cannot run out.
            auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value.asNumber());
            return std::string(buf, end);
        }
        case FieldKind::Date:
            return isoDate(value.asDate());
        case FieldKind::Logical:
            return value.asLogical() ? "true" : "false";
    }
    return std::nullopt;
}

Value fromPostgresText(FieldType type, const std::optional<std::string>& text) {
    if (!text) return blankFieldValue(type);
    const std::string& t = *text;
    switch (type.kind) {
        case FieldKind::Alpha:
            return Value(t);  // no width check on reading
        case FieldKind::Short:
        case FieldKind::Long: {
            // Read in 64 bits so that 3000000000 reaches the range check and is reported as out of
            // range.
            std::int64_t i = 0;
            auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), i);
            // Both tests are needed: 12x parses as 12 without an error but stops before the end.
            if (ec != std::errc() || end != t.data() + t.size())
                fail("the stored number \"" + t + "\" is not a whole number");
            if (i < std::numeric_limits<std::int32_t>::min() ||
                i > std::numeric_limits<std::int32_t>::max())
                fail("the stored whole number " + t + " is out of range");
            return toFieldValue(type, Value(static_cast<std::int32_t>(i)));
        }
        case FieldKind::Number: {
            double d = 0;
            auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), d);
            if (ec != std::errc() || end != t.data() + t.size())
                fail("the stored number \"" + t + "\" is not a number");
            return Value(d);
        }
        case FieldKind::Date:
            return Value(fromIsoDate(t));
        case FieldKind::Logical:
            // The server prints t and f; true and false are the words toPostgresText writes.
            if (t == "t" || t == "true") return Value(true);
            if (t == "f" || t == "false") return Value(false);
            fail("the stored logical value \"" + t + "\" is neither true nor false");
    }
    return Value::blank();
}

}  // namespace quen
