#pragma once
// The types of table fields and the conversions of values to them; the SQLite store binds
// and reads them as below (host/tables/sqlite/SqliteValues.h).
//
// Code  Quen type            SQLite declared type  stored as
// A10   alphanumeric, width  TEXT(10)              text ("" when blank)
// S     short integer        SMALLINT              integer, -32768..32767
// I     long integer         LONGINT               integer, 32-bit
// N     number               REAL                  real
// D     date                 DATE                  text "YYYY-MM-DD"
// L     logical              BOOLEAN               integer 0 or 1
// Blank values of the types other than A are stored as NULL.
#include <optional>
#include <string>
#include <string_view>

#include "host/core/Value.h"

namespace quen {

enum class FieldKind { Alpha, Short, Long, Number, Date, Logical };

struct FieldType {
    FieldKind kind = FieldKind::Alpha;
    int width = 0;  // characters, for Alpha only
    friend bool operator==(const FieldType&, const FieldType&) = default;
};

inline constexpr int kMaxAlphaWidth = 255;

// "A10", "S", "I", "N", "D", "L" (letters in either case); fails on anything else.
FieldType parseFieldType(std::string_view code);
std::string fieldTypeCode(FieldType type);
std::string declaredType(FieldType type);
// The Quen type of a SQLite declared type as declaredType writes it; nothing if unknown.
std::optional<FieldType> fromDeclaredType(std::string_view declared);
// The alphanumeric type whose width digits spell, as a store declares it between
// parentheses; nothing unless they spell a whole width in range.
std::optional<FieldType> alphaOfWidth(std::string_view digits);

// value as a value of the type: the host's conversions, then the type's range and width.
// Fails with a message that does not name the field (callers add that).
Value toFieldValue(FieldType type, const Value& value);
// Dates as the stores keep them: "YYYY-MM-DD". Reading fails on any other text.
std::string isoDate(Date d);
Date fromIsoDate(const std::string& text);
// A blank value of the type ("" for Alpha).
Value blankFieldValue(FieldType type);

}  // namespace quen
