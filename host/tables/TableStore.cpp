#include "host/tables/TableStore.h"

#include "host/tables/SqliteStore.h"

namespace quen {

std::shared_ptr<StoredTable> openStoredTable(const TablePath& path, std::string requested,
                                             const LockOwner& owner) {
    return openSqliteTable(path, std::move(requested), owner);
}

}  // namespace quen
