#pragma once
// The record locks of a table file, kept in the file itself (the table kLockTable) with the
// process and owner that took each (RecordLocks.h).
#include <cstdint>
#include <optional>
#include <string>

#include "host/tables/RecordLocks.h"
#include "host/tables/sqlite/Sqlite.h"

namespace quen::locks {

// Takes the lock on the record for the owner, inside the caller's write transaction.
// Nothing when it is taken (or the owner held it already); else who holds it, for messages.
std::optional<std::string> take(sql::Database& db, std::int64_t record, const Owner& owner);
// Who else holds a live lock on the record, if anyone; never writes.
std::optional<std::string> heldElsewhere(sql::Database& db, std::int64_t record,
                                         const Owner& owner);
// Gives the owner's lock on the record back, if it holds one.
void release(sql::Database& db, std::int64_t record, const Owner& owner);

}  // namespace quen::locks
