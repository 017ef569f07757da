/*
 * Sends each table operation to PostgreSQL or SQLite, depending on whether the path or alias
 * target names a database. Opening looks at path.database; the other functions ask the target
 * variant for a DatabaseUrl first and otherwise take it for a filesystem path. Results and
 * exceptions of the chosen store pass straight through to the caller.
 */
#include <filesystem>
#include <variant>

#include "host/tables/TableStore.h"
#include "host/tables/postgres/PostgresConnection.h"
#include "host/tables/postgres/PostgresStore.h"
#include "host/tables/sqlite/SqliteBuild.h"
#include "host/tables/sqlite/SqliteHistory.h"
#include "host/tables/sqlite/SqliteStore.h"

namespace quen {

// Only the database store shares connections between tables; a file is opened per table.
struct StoreConnections::Kept {
    PostgresConnections databases;
};

// make_unique needs the full definition of Kept, which stands in this file alone, so the
// constructor and destructor are defined here.
StoreConnections::StoreConnections() : kept_(std::make_unique<Kept>()) {}
StoreConnections::~StoreConnections() = default;

std::shared_ptr<StoredTable> openStoredTable(const TablePath& path, std::string requested,
                                             const LockOwner& owner,
                                             StoreConnections* connections) {
    if (path.database)
        return openPostgresTable(path, std::move(requested), owner,
                                 connections ? &connections->kept_->databases : nullptr);
    return openSqliteTable(path, std::move(requested), owner);
}

std::vector<std::string> storedTableNames(const AliasTarget& target) {
    if (const auto* database = std::get_if<DatabaseUrl>(&target))
        return postgresTableNames(*database);
    // std::get throws std::bad_variant_access should the target hold neither a DatabaseUrl nor a
    // path.
    return sqliteTableNames(std::get<std::filesystem::path>(target));
}

std::size_t dropStoredHistory(const AliasTarget& target, const std::string& time) {
    if (const auto* database = std::get_if<DatabaseUrl>(&target))
        return dropPostgresHistory(*database, time);
    return history::dropOlder(std::get<std::filesystem::path>(target), time);
}

std::string storeProblem(const AliasTarget& target) {
    if (const auto* database = std::get_if<DatabaseUrl>(&target)) return postgresProblem(*database);
    const auto& folder = std::get<std::filesystem::path>(target);
    std::error_code ec;
    // The iterator is made only to see whether the folder opens, and nothing is read from it. With
    // the error code passed in, a missing folder or a plain file comes back as a message instead
    // of an exception; an empty string means the folder opened.
    std::filesystem::directory_iterator look(folder, ec);
    return ec ? "the folder " + folder.string() + " cannot be read: " + ec.message() : "";
}

void buildStoredTable(const TableDefinition& table, const std::string& name,
                      const AliasTarget& target, const std::string& source) {
    if (const auto* database = std::get_if<DatabaseUrl>(&target))
        buildPostgresTable(table, name, *database, source);
    else
        buildSqliteTable(table, name, std::get<std::filesystem::path>(target), source);
}

}  // namespace quen
