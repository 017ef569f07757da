#pragma once
// How the values of table fields cross between quen::Value and SQLite's columns and
// parameters, as FieldType.h lists them.
#include "host/core/Value.h"
#include "host/tables/FieldType.h"
#include "host/tables/sqlite/Sqlite.h"

namespace quen {

// Binds a value already converted by toFieldValue.
void bindFieldValue(sql::Statement& stmt, int index, FieldType type, const Value& value);
// Reads column col of the current row as a value of the type; fails on stored data that the
// type cannot hold.
Value readFieldValue(const sql::Statement& stmt, int col, FieldType type);

}  // namespace quen
