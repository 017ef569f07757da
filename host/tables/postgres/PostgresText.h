#pragma once
// How field values cross between quen::Value and PostgreSQL, as texts in both directions.
//
// Code  Quen type            PostgreSQL type
// A10   alphanumeric, width  character varying(10), sorted in byte order (collation "C")
// S     short integer        smallint
// I     long integer         integer
// N     number               double precision
// D     date                 date (written and read as YYYY-MM-DD)
// L     logical              boolean
// Blank values of the types other than A are NULL; a blank A field is "".
#include <optional>
#include <string>
#include <string_view>

#include "host/core/Value.h"
#include "host/tables/FieldType.h"

namespace quen {

// The column type a table is made with, collation included.
std::string postgresType(FieldType type);
// The Quen type of a column as format_type() names it; nothing if it is none of ours.
std::optional<FieldType> fromPostgresType(std::string_view declared);
// A value already converted by toFieldValue, as the text the server takes; none for NULL.
std::optional<std::string> toPostgresText(FieldType type, const Value& value);
// A stored text (none for NULL) as a value of the type; fails on what the type cannot hold.
Value fromPostgresText(FieldType type, const std::optional<std::string>& text);

}  // namespace quen
