/*
 * Turns a table definition into a SQLite file in three stages: it builds under the final name with
 * ".part" added, removes older files of the same name, and renames the finished file into place.
 * One transaction carries the table, its indexes and its rows, in that order, so each row is
 * checked against the key and the unique indexes as it goes in. A Failure during the build removes
 * the part file and is passed on; an older table is touched only once the build has succeeded.
 */
#include "host/tables/sqlite/SqliteBuild.h"

#include <algorithm>
#include <system_error>
#include <vector>

#include "host/core/Failure.h"
#include "host/core/Folder.h"
#include "host/core/Name.h"
#include "host/tables/TableName.h"
#include "host/tables/sqlite/Sqlite.h"
#include "host/tables/sqlite/SqliteValues.h"

namespace quen {

namespace {

// Takes positions in table.columns, so it serves the key, an index and the full list alike; {2, 0}
// gives the third field's name, then the first's.
std::string names(const TableDefinition& table, const std::vector<std::size_t>& columns) {
    std::string out;
    for (std::size_t c : columns) {
        if (!out.empty()) out += ", ";
        out += sql::quoteIdentifier(table.columns[c].name);
    }
    return out;
}

void write(const TableDefinition& table, sql::Database& db, const std::string& source) {
    std::string create = "CREATE TABLE " + sql::quoteIdentifier(kDataTable) + " (";
    for (std::size_t i = 0; i < table.columns.size(); ++i) {
        if (i) create += ", ";
        create +=
            sql::quoteIdentifier(table.columns[i].name) + " " + declaredType(table.columns[i].type);
        // SQLite lets NULL into the key columns of an ordinary table unless they are declared NOT
        // NULL.
        if (std::find(table.key.begin(), table.key.end(), i) != table.key.end())
            create += " NOT NULL";
    }
    if (!table.key.empty()) create += ", PRIMARY KEY (" + names(table, table.key) + ")";
    create += ")";
    db.exec("BEGIN");
    db.exec(create);
    for (const auto& index : table.indexes)
        db.exec(std::string(index.unique ? "CREATE UNIQUE INDEX " : "CREATE INDEX ") +
                sql::quoteIdentifier(index.name) + " ON " + sql::quoteIdentifier(kDataTable) +
                " (" + names(table, index.columns) + ")");
    std::string params;
    std::vector<std::size_t> all(table.columns.size());
    for (std::size_t i = 0; i < all.size(); ++i) {
        all[i] = i;
        // Three columns give "?1, ?2, ?3", the numbers that the binding of column c as c + 1
        // counts on.
        params += (i ? ", ?" : "?") + std::to_string(i + 1);
    }
    sql::Statement insert = db.prepare("INSERT INTO " + sql::quoteIdentifier(kDataTable) + " (" +
                                       names(table, all) + ") VALUES (" + params + ")");
    for (std::size_t r = 0; r < table.rows.size(); ++r) {
        for (std::size_t c = 0; c < table.columns.size(); ++c)
            bindFieldValue(insert, static_cast<int>(c + 1), table.columns[c].type,
                           table.rows[r][c]);
        if (insert.step() == sql::Step::Constraint)
            fail(source + ": row " + std::to_string(r + 1) +
                 ": it breaks the key or a unique index (" + insert.constraintMessage() + ")");
        // SQLite refuses new values for a statement that was stepped and not reset.
        insert.reset();
    }
    db.exec("COMMIT");
}

}  // namespace

void buildSqliteTable(const TableDefinition& table, const std::string& name,
                      const std::filesystem::path& folder, const std::string& source) {
    std::string fileName = tableFileName(name);
    std::filesystem::path part = folder / (fileName + ".part");
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    std::filesystem::remove(part, ec);
    try {
        // db lives inside the try block, so the file is closed before it is removed on failure or
        // renamed on success.
        sql::Database db(part, sql::Database::Mode::Create, source);
        write(table, db, source);
    } catch (const Failure&) {
        std::filesystem::remove(part, ec);
        throw;
    }
    // One file per table: an older one in another letter case would make the name ambiguous.
    std::vector<std::filesystem::path> older;
    for (const FolderEntry& entry : listFolder(folder, ec))
        if (sameName(entry.path.filename().string(), fileName)) older.push_back(entry.path);
    // Nor may the new file take on the write-ahead log of the one it replaces.
    for (const auto& o : older)
        for (const char* suffix : {"", "-wal", "-shm"})
            std::filesystem::remove(o.string() + suffix, ec);
    // The rename sets ec afresh, so the check after it sees this step's result and not that of the
    // removals.
    std::filesystem::rename(part, folder / fileName, ec);
    if (ec)
        fail(source + ": the table " + (folder / fileName).string() +
             " cannot be written: " + ec.message());
}

}  // namespace quen
