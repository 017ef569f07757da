/*
 * Carries field values between quen::Value and SQLite's storage classes. Writing picks the bind
 * call by the field's type. Reading takes the column as SQLite stored it and only then fits it to
 * the field's type, so a mismatch fails at that second step. Blanks leave both paths early, before
 * the switch on the type.
 */
#include "host/tables/sqlite/SqliteValues.h"

#include <sqlite3.h>

#include <cstdint>
#include <limits>
#include <string>

#include "host/core/Failure.h"

namespace quen {

namespace {

// The stored value as SQLite holds it, before the field's type is applied.
Value rawValue(const sql::Statement& stmt, int col) {
    switch (stmt.columnType(col)) {
        case SQLITE_NULL:
            return Value::blank();
        case SQLITE_INTEGER: {
            std::int64_t i = stmt.columnInt(col);
            // SQLite's integers have 64 bits and the cast below keeps 32, so 2147483648 fails here
            // instead of turning into another number.
            if (i < std::numeric_limits<std::int32_t>::min() ||
                i > std::numeric_limits<std::int32_t>::max())
                fail("the stored whole number " + std::to_string(i) + " is out of range");
            return Value(static_cast<std::int32_t>(i));
        }
        case SQLITE_FLOAT:
            return Value(stmt.columnDouble(col));
        case SQLITE_TEXT:
            return Value(stmt.columnText(col));
        default:
            fail("the stored value is binary data, which no field type holds");
    }
}

}  // namespace

void bindFieldValue(sql::Statement& stmt, int index, FieldType type, const Value& value) {
    if (value.isBlank()) {
        // A blank Alpha is stored as empty text, a blank of another type as NULL.
        if (type.kind == FieldKind::Alpha)
            stmt.bindText(index, "");
        else
            stmt.bindNull(index);
        return;
    }
    switch (type.kind) {
        case FieldKind::Alpha:
            stmt.bindText(index, value.asString());
            break;
        case FieldKind::Short:
        case FieldKind::Long:
            stmt.bindInt(index, value.asInt());
            break;
        case FieldKind::Number:
            stmt.bindDouble(index, value.asNumber());
            break;
        case FieldKind::Date:
            stmt.bindText(index, isoDate(value.asDate()));
            break;
        case FieldKind::Logical:
            stmt.bindInt(index, value.asLogical() ? 1 : 0);
            break;
    }
}

Value readFieldValue(const sql::Statement& stmt, int col, FieldType type) {
    Value raw = rawValue(stmt, col);
    // Must come before the switch: a NULL in a Date column would otherwise fail as not being a
    // text.
    if (raw.kind() == ValueKind::Blank) return blankFieldValue(type);
    switch (type.kind) {
        case FieldKind::Alpha:
            return Value(raw.asString());  // no width check on reading
        case FieldKind::Date:
            if (raw.kind() != ValueKind::Text) fail("the stored date is not a text");
            return Value(fromIsoDate(raw.asString()));
        case FieldKind::Logical:
            // A nonzero integer reads as true, so a stored 2 does as well as the 1 that
            // bindFieldValue writes.
            if (raw.kind() == ValueKind::LongInt) return Value(raw.asInt() != 0);
            return Value(raw.asLogical());
        default:
            return toFieldValue(type, raw);
    }
}

}  // namespace quen
