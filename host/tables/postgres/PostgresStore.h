#pragma once
// The table store of a PostgreSQL database: a Quen table is the database table of that name
// (letter case ignored) in the connection's current schema. Its records are named by a hidden
// column kRecordColumn, a number that no record ever has again; text fields sort in byte
// order and blanks first, as in a file.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/tables/DatabaseUrl.h"
#include "host/tables/TableDefinition.h"
#include "host/tables/TableStore.h"

namespace quen {

class PostgresConnections;

inline constexpr std::string_view kRecordColumn = "quen_id";

// Makes the table name in the database from the definition, replacing any table of
// that name in other letter case, in one transaction: a failed build leaves the older table.
// source names the definition in messages.
void buildPostgresTable(const TableDefinition& table, const std::string& name,
                        const DatabaseUrl& database, const std::string& source);

// The tables of ours in the database's current schema (those with the record column), as
// it spells them, sorted; fails naming the database when it cannot be reached.
std::vector<std::string> postgresTableNames(const DatabaseUrl& database);

// Drops the history rows older than time of every table of the database's current schema;
// how many went.
std::size_t dropPostgresHistory(const DatabaseUrl& database, const std::string& time);

// "" when the database answers a statement now, else why not; it waits for the server a few
// seconds at most.
std::string postgresProblem(const DatabaseUrl& database);

// Opens the table through the owner's connection to the path's database among connections,
// or through one of its own without them; the table is found when its schema is read.
std::shared_ptr<StoredTable> openPostgresTable(const TablePath& path, std::string requested,
                                               const LockOwner& owner,
                                               PostgresConnections* connections);

}  // namespace quen
