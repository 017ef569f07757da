/*
 * Keeps a table file's change log inside that same file: it makes the log's table and index, adds
 * rows, reads them back in order and deletes those before a given time. Adding a row goes through
 * ensureTable(), prepareInsert() and bindRow(), and the caller then steps the statement. Reading
 * and deleting look for the table first and pass over a file without one, so neither creates it.
 * The inserts and deletes are bookkeeping statements, which fileWrites() does not count.
 */
#include "host/tables/sqlite/SqliteHistory.h"

#include <sqlite3.h>

#include "host/core/Failure.h"

namespace quen::history {

namespace {

// Asks the schema on each call and keeps no answer, so a table undone by a rollback is seen as
// missing.
bool hasTable(sql::Database& db) {
    sql::Statement s = db.prepare("SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = ?1");
    s.bindText(1, kHistoryTable);
    return s.next();
}

std::string table() {
    return sql::quoteIdentifier(kHistoryTable);
}

void bindOptional(sql::Statement& s, int at, const std::optional<std::string>& text) {
    if (text)
        s.bindText(at, *text);
    else
        s.bindNull(at);
}

std::optional<std::string> optionalColumn(const sql::Statement& s, int col) {
    if (s.columnIsNull(col)) return std::nullopt;
    return s.columnText(col);
}

}  // namespace

void ensureTable(sql::Database& db) {
    if (hasTable(db)) return;
    // The key's index serves a record's history; rows are in the order written by their id.
    db.exec("CREATE TABLE " + table() +
            " (\"id\" INTEGER PRIMARY KEY, \"table_name\" TEXT NOT NULL, \"record_key\" TEXT NOT"
            " NULL, \"action\" TEXT NOT NULL, \"person\" TEXT NOT NULL, \"time\" TEXT NOT NULL,"
            " \"before\" TEXT, \"after\" TEXT); CREATE INDEX " +
            sql::quoteIdentifier(std::string(kHistoryTable) + "_key") + " ON " + table() +
            " (\"record_key\", \"id\")");
}

sql::Statement prepareInsert(sql::Database& db) {
    return db.prepareBookkeeping("INSERT INTO " + table() +
                                 " (\"table_name\", \"record_key\", \"action\", \"person\","
                                 " \"time\", \"before\", \"after\") VALUES (?1, ?2, ?3, ?4, ?5,"
                                 " ?6, ?7)");
}

void bindRow(sql::Statement& s, const HistoryRow& row) {
    s.bindText(1, row.table);
    s.bindText(2, row.key);
    s.bindText(3, row.action);
    s.bindText(4, row.person);
    s.bindText(5, row.time);
    // Of the columns bound here, only these two may be NULL; a row without a text for one of them
    // reads back as nullopt through optionalColumn().
    bindOptional(s, 6, row.before);
    bindOptional(s, 7, row.after);
}

std::vector<HistoryRow> read(sql::Database& db, const std::optional<std::string>& key) {
    std::vector<HistoryRow> rows;
    if (!hasTable(db)) return rows;
    sql::Statement s = db.prepare(
        "SELECT \"id\", \"table_name\", \"record_key\", \"action\", \"person\", \"time\","
        " \"before\", \"after\" FROM " +
        table() + (key ? " WHERE \"record_key\" = ?1" : "") + " ORDER BY \"id\"");
    // The text has a ?1 only when a key was given, so there is nothing to bind otherwise.
    if (key) s.bindText(1, *key);
    while (s.next())
        rows.push_back({s.columnInt(0), s.columnText(1), s.columnText(2), s.columnText(3),
                        s.columnText(4), s.columnText(5), optionalColumn(s, 6),
                        optionalColumn(s, 7)});
    return rows;
}

// Times are compared as text, so time must be written in the form the rows use: "2024-01-09" sorts
// before "2024-01-10". A row exactly at time stays.
std::size_t dropOlder(const std::filesystem::path& folder, const std::string& time) {
    std::size_t dropped = 0;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".db") continue;
        if (!sql::mayWrite(entry.path())) continue;
        sql::Database db(entry.path(), sql::Database::Mode::Open,
                         "the history of " + entry.path().string());
        if (!hasTable(db)) continue;
        sql::WriteScope write(db);
        sql::Statement s = db.prepareBookkeeping("DELETE FROM " + table() + " WHERE \"time\" < ?1");
        s.bindText(1, time);
        s.step();
        // sqlite3_changes() tells of the connection's latest insert, update or delete, so it is
        // read before anything else is written.
        dropped += static_cast<std::size_t>(sqlite3_changes(db.handle()));
        write.commit();
    }
    return dropped;
}

}  // namespace quen::history
