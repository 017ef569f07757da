/*
 * Chooses the store from the resolved path: a path with a database opens through PostgreSQL and
 * the shared connections, any other as a SQLite file without them.
 */
#include "host/tables/TableStore.h"

#include "host/tables/postgres/PostgresStore.h"
#include "host/tables/sqlite/SqliteStore.h"

namespace quen {

std::shared_ptr<StoredTable> openStoredTable(const TablePath& path, std::string requested,
                                             const LockOwner& owner,
                                             PostgresConnections* connections) {
    if (path.database) return openPostgresTable(path, std::move(requested), owner, connections);
    return openSqliteTable(path, std::move(requested), owner);
}

}  // namespace quen
