/*
 * Serves one table file as a stored table: it checks the schema, reads records in the order of an
 * index, writes them, and passes locks and history on to their own functions over the same
 * connection. readSchema() comes before any use of the records, since it fills in the fields, the
 * rowid's name and the SELECT that later statements are built from. order() turns an index into
 * sort terms, which the reading methods combine with the ranges of rangesBeside() to go on from a
 * record's place. Prepared statements are kept by their SQL text and shared, so each use resets
 * its statement. stamp() and current() tell whether the data or the schema may have changed.
 */
#include "host/tables/sqlite/SqliteStore.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <tuple>
#include <unordered_map>
#include <utility>

#include "host/core/Constants.h"
#include "host/core/Failure.h"
#include "host/core/Folder.h"
#include "host/core/Name.h"
#include "host/core/Quoted.h"
#include "host/tables/OrderRanges.h"
#include "host/tables/sqlite/Sqlite.h"
#include "host/tables/sqlite/SqliteHistory.h"
#include "host/tables/sqlite/SqliteLocks.h"
#include "host/tables/sqlite/SqliteValues.h"

namespace quen {

namespace {

// Resets a statement when the scope ends, whichever way it ends.
struct ResetOnExit {
    // An unreset statement refuses new values and can hold its read open, and the next user of the
    // same SQL gets this very statement.
    sql::Statement& stmt;
    ~ResetOnExit() { stmt.reset(); }
};

// sort is one entry longer than descending: the record number ends it and counts as ascending. An
// index on A descending, then B, gives the terms A, B, rowid and the directions true, false. The
// table's methods cast a StoreOrder to this type without a check, so it must come from the table's
// own order().
struct SqliteOrder : StoreOrder {
    std::string by;                 // the ORDER BY terms, quoted, the record number last
    std::vector<std::string> sort;  // each field's term as compared: quoted, with its collation
    std::vector<bool> descending;   // each field's direction
};

class ReadTransaction final : public StoreTransaction {
  public:
    explicit ReadTransaction(sql::Database& db) : scope_(db) {}
    void commit() override {}

  private:
    sql::ReadScope scope_;
};

class WriteTransaction final : public StoreTransaction {
  public:
    explicit WriteTransaction(sql::Database& db) : scope_(db) {}
    void commit() override { scope_.commit(); }

  private:
    sql::WriteScope scope_;
};

// Why a table opened only to read cannot be changed, and what to do: its alias (from the name
// as asked for, ":Alias:Name") pointed at a copy of its folder.
std::string readOnlyReason(const std::string& label, const std::string& requested,
                           const std::filesystem::path& folder) {
    // ":Work:Orders" has its second colon at 5, so substr(1, 4) gives "Work". A name without both
    // colons keeps "Quen".
    std::string alias = "Quen";
    if (requested.starts_with(':'))
        if (auto end = requested.find(':', 1); end != std::string::npos)
            alias = requested.substr(1, end - 1);
    std::string how = "--alias " + alias + "=COPY";
    if (sameName(alias, "Quen")) how += " or QUEN_DIR=COPY";
    return label + " cannot be changed: its folder " + folder.string() +
           " is read-only for this user, so its tables can only be read; to change them, copy"
           " the folder somewhere writable and point the alias at the copy (" +
           how + ")";
}

class SqliteTable final : public StoredTable {
  public:
    // The base class is built first, so label_ is ready when db opens under it.
    SqliteTable(const TablePath& path, std::string requested, const LockOwner& owner)
        : StoredTable(requested,
                      "the table " + inQuotes(requested) + " (" + path.file.string() + ")", owner),
          db(path.file, sql::Database::Mode::Open, label_),
          listing(path.listing),
          folder(path.file.parent_path()),
          name(path.file.stem().string()) {
        // Readers and one writer at a time go side by side, from any number of desktops.
        db.useWriteAheadLog();
        // The notices are asked for by canonical path, so two spellings of one path, such as one
        // through a linked folder, give the same key. The absolute path stands in when the
        // canonical one cannot be found.
        std::error_code ec;
        std::filesystem::path file = std::filesystem::weakly_canonical(path.file, ec);
        notices_ = TableNotices::of((ec ? std::filesystem::absolute(path.file) : file).string());
    }

    void readSchema() override;

    std::unique_ptr<StoreTransaction> read() override {
        return std::make_unique<ReadTransaction>(db);
    }
    std::unique_ptr<StoreTransaction> write() override {
        // Refused before a transaction begins, so the person gets the advice about a copy and not
        // SQLite's own read-only fault.
        if (db.readOnly()) fail(peTableReadOnly, readOnlyReason(label_, requested_, folder));
        return std::make_unique<WriteTransaction>(db);
    }

    // Other processes' commits change the version; this process's show in the file's count.
    StoreStamp stamp() override { return {db.dataVersion(), db.fileWrites()}; }
    std::uint64_t localWrites() const override { return db.fileWrites(); }
    std::int64_t outsideVersion() override { return db.dataVersion(); }

    // A path found in the listing the file was last found in needs no look at the file, and a
    // file that nobody wrote to since its schema was last confirmed has the same schema.
    bool current(const TablePath& path) override {
        // A listing of 0 does not count as a match, even with a kept 0, so the file itself is then
        // checked.
        bool same = path.listing != 0 && path.listing == listing;
        if (!same && db.hasMoved()) return false;
        listing = path.listing;
        // The stamp is taken before the schema version is read: a commit between the two leaves
        // the older stamp in confirmed, and the next call checks again.
        StoreStamp now = stamp();
        if (now == confirmed) return true;
        if (db.schemaVersion() != schemaVersion) return false;
        confirmed = now;
        return true;
    }

    const StoreOrder& order(std::string_view index) override;

    std::size_t recordCount() override {
        sql::Statement& s = statement("SELECT count(*) FROM " + table);
        ResetOnExit reset{s};
        if (!s.next()) db.fault("its records cannot be counted");
        return static_cast<std::size_t>(s.columnInt(0));
    }

    bool readRecord(const StoreOrder& order, RecordId id, StoredRecord& record) override {
        // rowStmt is empty until readSchema() has run. When no record has the number, record is
        // left as it was.
        sql::Statement& s = *rowStmt;
        ResetOnExit reset{s};
        s.bindInt(1, id);
        if (!s.next()) return false;
        record = recordOf(s, order);
        return true;
    }

    // Collects up to limit records on one side of the place, one range after another. Each range
    // is asked only for what is still wanted: with a limit of 10 and 3 found in the first, the
    // second gets LIMIT 7.
    std::vector<StoredRecord> beside(const StoreOrder& order, const OrderPlace* place, bool after,
                                     std::size_t limit) override {
        const auto& o = static_cast<const SqliteOrder&>(order);
        std::vector<StoredRecord> found;
        for (const OrderRange& range : rangesBeside(o.descending, place, after)) {
            if (found.size() >= limit) break;
            sql::Statement& s = statement(selectRecords + where(o, range) + " ORDER BY " +
                                          sortedBy(o, range) + " LIMIT ?1");
            ResetOnExit reset{s};
            s.bindInt(1, static_cast<std::int64_t>(limit - found.size()));
            bindPlace(s, range, place);
            while (s.next()) found.push_back(recordOf(s, order));
        }
        return found;
    }

    // Adds up the ranges before the place, which must not overlap or a record would count twice.
    // where() numbers from ?2 here as well; SQLite accepts a text that leaves ?1 out.
    std::size_t countBefore(const StoreOrder& order, const OrderPlace& place) override {
        const auto& o = static_cast<const SqliteOrder&>(order);
        std::size_t count = 0;
        for (const OrderRange& range : rangesBeside(o.descending, &place, false)) {
            sql::Statement& s = statement("SELECT count(*) FROM " + table + where(o, range));
            ResetOnExit reset{s};
            bindPlace(s, range, &place);
            if (!s.next()) db.fault("its records cannot be counted");
            count += static_cast<std::size_t>(s.columnInt(0));
        }
        return count;
    }

    // Positions count from 0, and one past the last record gives nothing. SQLite steps over the
    // skipped records, so a high position costs more than a low one.
    std::optional<StoredRecord> atPosition(const StoreOrder& order, std::size_t position) override {
        sql::Statement& s =
            statement(selectRecords + " ORDER BY " + by(order) + " LIMIT 1 OFFSET ?1");
        ResetOnExit reset{s};
        // A larger position would turn negative in the cast, and SQLite takes a negative OFFSET as
        // 0: the first record would come back in place of none.
        if (position > static_cast<std::size_t>(INT64_MAX)) return std::nullopt;
        s.bindInt(1, static_cast<std::int64_t>(position));
        if (!s.next()) return std::nullopt;
        return recordOf(s, order);
    }

    std::optional<StoredRecord> locate(const StoreOrder& order, std::size_t field,
                                       const Value& value) override {
        const FieldInfo& f = fields_[field];
        // Blankness is part of the key because a blank needs other SQL: "= NULL" is true of no
        // record. The pointer stays good since statements does not move or erase its elements. If
        // preparing fails, the slot stays null and the next call tries again.
        sql::Statement*& found = locates[{order.index, field, value.isBlank()}];
        if (!found) {
            std::string column = sql::quoteIdentifier(f.name);
            std::string where;
            // For an Alpha field, NULL and the empty text both count as blank, so the search
            // accepts either; for the other kinds only NULL does.
            if (!value.isBlank())
                where = column + " = ?1";
            else if (f.type.kind == FieldKind::Alpha)
                where = "(" + column + " IS NULL OR " + column + " = '')";
            else
                where = column + " IS NULL";
            found = &statement(selectRecords + " WHERE " + where + " ORDER BY " + by(order) +
                               " LIMIT 1");
        }
        sql::Statement& s = *found;
        ResetOnExit reset{s};
        if (!value.isBlank()) bindFieldValue(s, 1, f.type, value);
        if (!s.next()) return std::nullopt;
        return recordOf(s, order);
    }

    std::vector<std::vector<Value>> readFields(const StoreOrder& order,
                                               const std::vector<std::size_t>& cols,
                                               std::size_t limit) override {
        // cols needs at least one field, as an empty list makes no valid SELECT. Each row's values
        // come back in the order of cols.
        std::string list;
        for (std::size_t c : cols) {
            if (!list.empty()) list += ", ";
            list += sql::quoteIdentifier(fields_[c].name);
        }
        sql::Statement& s =
            statement("SELECT " + list + " FROM " + table + " ORDER BY " + by(order) + " LIMIT ?1");
        ResetOnExit reset{s};
        s.bindInt(1, static_cast<std::int64_t>(limit));  // too large a limit wraps to -1: none
        std::vector<std::vector<Value>> rows;
        while (s.next()) {
            std::vector<Value> row;
            row.reserve(cols.size());
            for (std::size_t i = 0; i < cols.size(); ++i)
                row.push_back(fieldOf(s, static_cast<int>(i), cols[i]));
            rows.push_back(std::move(row));
        }
        return rows;
    }

    // cols and values run in parallel and hold at least one field. Two fields give "SET a = ?1, b
    // = ?2 WHERE rowid = ?3", so the record number is bound last, as cols.size() + 1. A number
    // that no record has changes nothing and returns nullopt.
    std::optional<KeyViolation> update(RecordId id, const std::vector<std::size_t>& cols,
                                       const std::vector<Value>& values) override {
        std::string sets;
        for (std::size_t i = 0; i < cols.size(); ++i) {
            if (!sets.empty()) sets += ", ";
            sets += sql::quoteIdentifier(fields_[cols[i]].name) + " = ?" + std::to_string(i + 1);
        }
        sql::Statement& s = statement("UPDATE " + table + " SET " + sets + " WHERE " + rowid +
                                      " = ?" + std::to_string(cols.size() + 1));
        ResetOnExit reset{s};
        for (std::size_t i = 0; i < cols.size(); ++i)
            bindFieldValue(s, static_cast<int>(i + 1), fields_[cols[i]].type, values[i]);
        s.bindInt(static_cast<int>(cols.size() + 1), id);
        return written(s);
    }

    std::optional<KeyViolation> insert(const std::vector<Value>& row, RecordId& id) override {
        std::string params;
        for (std::size_t i = 0; i < fields_.size(); ++i)
            params += (i ? ", ?" : "?") + std::to_string(i + 1);
        sql::Statement& s =
            statement("INSERT INTO " + table + " (" + columnList + ") VALUES (" + params + ")");
        ResetOnExit reset{s};
        for (std::size_t i = 0; i < fields_.size(); ++i)
            bindFieldValue(s, static_cast<int>(i + 1), fields_[i].type, row[i]);
        if (auto refused = written(s)) return refused;
        // Read at once, since a later insert on this connection, such as a history row, can change
        // it. After a refusal id is left untouched.
        id = db.lastInsertRowid();
        return std::nullopt;
    }

    // Deleting a record that is already gone is no failure: the statement finishes without a row
    // to delete.
    void remove(RecordId id) override {
        sql::Statement& s = statement("DELETE FROM " + table + " WHERE " + rowid + " = ?1");
        ResetOnExit reset{s};
        s.bindInt(1, id);
        if (s.step() == sql::Step::Constraint)
            fail(label_ + ": the record cannot be deleted: " + s.constraintMessage());
    }

    std::optional<std::string> lock(RecordId id) override { return locks::take(db, id, owner_); }
    bool stillHeld(RecordId) override { return true; }  // a lock row outlives the connection
    std::optional<std::string> lockedElsewhere(RecordId id) override {
        return locks::heldElsewhere(db, id, owner_);
    }
    void unlock(RecordId id) override { locks::release(db, id, owner_); }

    void writeHistory(HistoryRow row) override {
        row.table = name;
        // A history table made in a transaction that rolled back is gone again: the statement
        // kept for it fails once, and the table is made anew.
        for (bool again = false;; again = true) {
            // Two tries at most: the first failure, whatever its cause, drops the kept statement
            // and goes round with again true, so that ensureTable() runs anew; the second is
            // passed on.
            try {
                if (!historyInsert) {
                    history::ensureTable(db);
                    historyInsert.emplace(history::prepareInsert(db));
                }
                sql::Statement& s = *historyInsert;
                ResetOnExit reset{s};
                history::bindRow(s, row);
                if (s.step() == sql::Step::Constraint)
                    fail(label_ + ": its history refuses the row: " + s.constraintMessage());
                return;
            } catch (const Failure&) {
                // reset has already run by now, as its scope ended with the exception, so it does
                // not touch the statement destroyed here.
                historyInsert.reset();
                if (again) throw;
            }
        }
    }
    std::vector<HistoryRow> readHistory(const std::optional<std::string>& key) override {
        return history::read(db, key);
    }
    void installHistoryTrigger() override {
        fail(label_ +
             ": a table file takes no trigger (it would run the file's own SQL on every write);"
             " the changes that other programs make to it show in its history when Quen next"
             " reads the record");
    }

  private:
    const std::string& by(const StoreOrder& order) const {
        return static_cast<const SqliteOrder&>(order).by;
    }
    // Prepared once for the table; each use resets it when done.
    sql::Statement& statement(const std::string& sql) {
        // Equal text means the same statement, so one text cannot serve two loops at once, and
        // values are bound, not written in, or the map would grow with each value. The reference
        // stays valid through later insertions, which locates depends on.
        auto it = statements.find(sql);
        if (it == statements.end()) it = statements.emplace(sql, db.prepare(sql)).first;
        return it->second;
    }
    // col is the place in the statement's result and field the place in fields_; they differ when
    // the record number comes first or only some fields are selected.
    Value fieldOf(const sql::Statement& s, int col, std::size_t field) const {
        try {
            return readFieldValue(s, col, fields_[field].type);
        } catch (const Failure& f) {
            fail(label_ + ": the field " + inQuotes(fields_[field].name) + ": " + f.what());
        }
    }
    // The record's fields from a statement's columns, from the column from on, in field order.
    void rowOf(const sql::Statement& s, int from, std::vector<Value>& row) const {
        row.clear();
        row.reserve(fields_.size());
        for (std::size_t i = 0; i < fields_.size(); ++i)
            row.push_back(fieldOf(s, from + static_cast<int>(i), i));
    }
    // The record number, then every field, from the statement's row, with the record's place.
    StoredRecord recordOf(const sql::Statement& s, const StoreOrder& order) const {
        StoredRecord record;
        record.place.id = s.columnInt(0);
        rowOf(s, 1, record.row);
        // The place keeps each value with SQLite's own storage class, so that bindPlace() can hand
        // back what the index compares. Column 0 is the record number, hence 1 + c.
        for (std::size_t c : order.columns) record.place.values.push_back(heldValue(s, 1 + c));
        return record;
    }
    static StoredValue heldValue(const sql::Statement& s, std::size_t column) {
        int col = static_cast<int>(column);
        StoredValue v;
        switch (s.columnType(col)) {
            case SQLITE_INTEGER:
                v.kind = StoredValue::Kind::Integer;
                v.integer = s.columnInt(col);
                break;
            case SQLITE_FLOAT:
                v.kind = StoredValue::Kind::Real;
                v.real = s.columnDouble(col);
                break;
            case SQLITE_TEXT:
                v.kind = StoredValue::Kind::Text;
                v.text = s.columnText(col);
                break;
            case SQLITE_BLOB:
                v.kind = StoredValue::Kind::Blob;
                // The bytes share the member text with real text; kind keeps them apart, which
                // matters because SQLite treats no blob as equal to a text.
                v.text = s.columnText(col);
                break;
            default:
                break;
        }
        return v;
    }
    // " WHERE" and the range's conditions; the place's values are bound from ?2 on, in the
    // order written.
    static std::string where(const SqliteOrder& o, const OrderRange& range) {
        int param = 2;
        return whereOf(o.sort, range,
                       [&](const RangeCondition&) { return "?" + std::to_string(param++); });
    }
    static std::string sortedBy(const SqliteOrder& o, const OrderRange& range) {
        std::string out;
        for (std::size_t t = range.sortFrom; t < o.sort.size(); ++t) {
            if (!out.empty()) out += ", ";
            // A reversed range flips every term. For A descending, then B, it gives A, B DESC,
            // rowid DESC; t beyond descending is the record number, which goes up by itself.
            bool down = t < o.descending.size() && o.descending[t];
            out += o.sort[t] + (down != range.reversed ? " DESC" : "");
        }
        return out;
    }
    // Walks the conditions in the order where() numbered them and skips those that take no value,
    // so a change to one method needs the same in the other. place may be null only if no
    // condition takes a value.
    static void bindPlace(sql::Statement& s, const OrderRange& range, const OrderPlace* place) {
        int param = 2;
        for (const RangeCondition& c : range.where) {
            if (!takesValue(c.compare)) continue;
            // The term after the place's last value is the record number: with two values, terms 0
            // and 1 are fields and term 2 is the id.
            if (c.term == place->values.size()) {
                s.bindInt(param++, place->id);
                continue;
            }
            const StoredValue& v = place->values[c.term];
            switch (v.kind) {
                case StoredValue::Kind::Null:
                    s.bindNull(param);
                    break;
                case StoredValue::Kind::Integer:
                    s.bindInt(param, v.integer);
                    break;
                case StoredValue::Kind::Real:
                    s.bindDouble(param, v.real);
                    break;
                case StoredValue::Kind::Text:
                    s.bindText(param, v.text);
                    break;
                case StoredValue::Kind::Blob:
                    s.bindBlob(param, v.text);
                    break;
            }
            ++param;
        }
    }
    // Runs a write and returns nullopt when it landed. A refusal is cut down to the field names:
    // if kDataTable were "T", "UNIQUE constraint failed: T.A, T.B" would become "A, B". The flag
    // is true when a NOT NULL field was left empty, and false for other constraints such as a
    // repeated key.
    std::optional<KeyViolation> written(sql::Statement& s) {
        if (s.step() != sql::Step::Constraint) return std::nullopt;
        const std::string& message = s.constraintMessage();
        std::string detail = message;
        if (auto colon = detail.find(": "); colon != std::string::npos)
            detail = detail.substr(colon + 2);
        std::string prefix = std::string(kDataTable) + ".";
        for (std::size_t at; (at = detail.find(prefix)) != std::string::npos;)
            detail.erase(at, prefix.size());
        return KeyViolation{message.find("NOT NULL") != std::string::npos, detail};
    }

    sql::Database db;  // before the statements, which must go first
    // Set by readSchema(); once the file's version differs, current() answers false.
    std::int64_t schemaVersion = 0;
    std::uint64_t listing = 0;  // the kept listing the file was last known to be at its path in
    std::filesystem::path folder;
    std::string name;                             // the table's, as its file is named
    std::optional<sql::Statement> historyInsert;  // once the file has its history table
    StoreStamp confirmed;    // the file's stamp when its schema was last known to be ours
    std::string rowid;       // a name of the rowid that no field hides
    std::string columnList;  // every field, quoted, in schema order
    std::string table = sql::quoteIdentifier(kDataTable);
    std::string selectRecords;  // the record number and every field, of every record
    std::optional<sql::Statement> rowStmt;
    std::map<std::string, SqliteOrder, NameLess> orders;  // by the index asked for
    std::unordered_map<std::string, sql::Statement> statements;
    // A locate's statement among them, by the order's index, the field and whether it finds
    // blanks.
    std::map<std::tuple<std::string, std::size_t, bool>, sql::Statement*> locates;
};

// To be run once for an object, as it adds to key_, fields_ and columnList without clearing them.
// When it returns, there is at least one field, each of a known type, and a usable name for the
// rowid.
void SqliteTable::readSchema() {
    schemaVersion = db.schemaVersion();
    // A table file is data: it holds the table and its indexes, as a fixture builds them. A
    // trigger would run code of the file's own on our writes, and a view or a second table is
    // nothing a fixture makes; such files are refused before anything else is read.
    sql::Statement extra = db.prepare(
        "SELECT type, name FROM sqlite_schema WHERE NOT ((type = 'table' AND (name IN (?1, ?2, ?3)"
        " OR name LIKE 'sqlite\\_%' ESCAPE '\\')) OR (type = 'index' AND tbl_name IN (?1, ?3)))"
        " LIMIT 1");
    // Indexes may belong to the data and history tables, but not to the lock table. The underscore
    // in the LIKE pattern is escaped because a bare one matches any character, and a table called
    // sqliteX1 would pass as one of SQLite's own.
    extra.bindText(1, kDataTable);
    extra.bindText(2, kLockTable);
    extra.bindText(3, kHistoryTable);
    if (extra.next())
        fail(label_ + " is refused: the file holds the " + extra.columnText(0) + " " +
             inQuotes(extra.columnText(1)) +
             ", and a table file holds only its table and its "
             "indexes");

    sql::Statement info = db.prepare("SELECT name, type, pk FROM pragma_table_info(?1)");
    info.bindText(1, kDataTable);
    while (info.next()) {
        std::string name = info.columnText(0);
        std::string declared = info.columnText(1);
        auto type = fromDeclaredType(declared);
        if (!type)
            fail(label_ + ": the field " + inQuotes(name) + " is of the type " +
                 inQuotes(declared) + ", which is no Quen field type");
        // pk is 0 outside the primary key, and inside it the column's place in the key, from 1.
        // The size before the push is this field's own position.
        if (info.columnInt(2) > 0) key_.push_back(fields_.size());
        fields_.push_back({std::move(name), *type});
    }
    if (fields_.empty())
        fail(label_ + " is not a Quen table: the file holds no table " + inQuotes(kDataTable));
    // SQLite has three names for the record number, and a field of the same name hides one. With
    // fields called rowid and oid, the choice falls on _rowid_.
    for (const char* candidate : {"rowid", "_rowid_", "oid"}) {
        bool hidden = std::any_of(fields_.begin(), fields_.end(),
                                  [&](const FieldInfo& f) { return sameName(f.name, candidate); });
        if (!hidden) {
            rowid = candidate;
            break;
        }
    }
    if (rowid.empty()) fail(label_ + ": its fields hide every name of the record number");
    for (const auto& f : fields_) {
        if (!columnList.empty()) columnList += ", ";
        columnList += sql::quoteIdentifier(f.name);
    }
    // The record number comes first; recordOf() reads it from column 0 and the fields from column
    // 1 on.
    selectRecords = "SELECT " + rowid + ", " + columnList + " FROM " + table;
    rowStmt.emplace(db.prepare(selectRecords + " WHERE " + rowid + " = ?1"));
    confirmed = stamp();
}

const StoreOrder& SqliteTable::order(std::string_view index) {
    // Orders are kept in a std::map, whose entries stay where they are, so references given out
    // earlier outlast later calls.
    if (auto it = orders.find(index); it != orders.end()) return it->second;
    // The order: the named index's, else the primary key's, else the records' own; ties in
    // record-number order, as SQLite's index entries are.
    SqliteOrder made;
    std::string indexName;
    {
        sql::Statement list = db.prepare("SELECT name, origin FROM pragma_index_list(?1)");
        list.bindText(1, kDataTable);
        while (list.next()) {
            std::string name = list.columnText(0);
            std::string origin = list.columnText(1);
            // SQLite marks the index behind a primary key "pk" and one from CREATE INDEX "c". A
            // key of a single INTEGER column has no index, being the rowid itself; indexName then
            // stays empty and the order is by record number.
            bool wanted = index.empty() ? origin == "pk" : origin == "c" && sameName(name, index);
            if (wanted) {
                indexName = name;
                break;
            }
        }
    }
    if (!index.empty() && indexName.empty()) fail(label_ + " has no index " + inQuotes(index));
    if (!indexName.empty()) {
        // key = 1 leaves out the rowid that SQLite adds at the end of each entry; it is appended
        // after the loop.
        sql::Statement cols = db.prepare(
            "SELECT cid, name, desc, coll FROM pragma_index_xinfo(?1) WHERE key = 1"
            " ORDER BY seqno");
        cols.bindText(1, indexName);
        while (cols.next()) {
            // Columns of the table have a cid from 0 up, while an expression has a negative one
            // and no name to sort by.
            if (cols.columnInt(0) < 0)
                fail(label_ + ": the index " + inQuotes(indexName) +
                     " orders by an expression, which a cursor cannot follow");
            std::string term = sql::quoteIdentifier(cols.columnText(1));
            // Sorting and comparing must use the index's own collation, or the order would differ
            // from the index and SQLite could not read along it.
            if (!cols.columnIsNull(3))
                term += " COLLATE " + sql::quoteIdentifier(cols.columnText(3));
            bool descending = cols.columnInt(2) != 0;
            made.by += term + (descending ? " DESC, " : ", ");
            made.sort.push_back(term);
            made.descending.push_back(descending);
            made.columns.push_back(static_cast<std::size_t>(cols.columnInt(0)));
        }
    }
    made.by += rowid;
    made.sort.push_back(rowid);
    // The name as the file spells it, not as asked for, so locate() shares its statements between
    // requests in different letter case.
    made.index = index.empty() ? std::string() : indexName;
    return orders.emplace(std::string(index), std::move(made)).first->second;
}

}  // namespace

// Only opens the file; readSchema() still has to be called before records are read or written.
std::shared_ptr<StoredTable> openSqliteTable(const TablePath& path, std::string requested,
                                             const LockOwner& owner) {
    return std::make_shared<SqliteTable>(path, std::move(requested), owner);
}

std::vector<std::string> sqliteTableNames(const std::filesystem::path& dir) {
    std::error_code ec;
    std::vector<std::string> names;
    for (const FolderEntry& entry : listFolder(dir, ec)) {
        // Only plain files of the folder itself, as a table name resolves.
        if (entry.link || !entry.regularFile) continue;
        const std::string file = entry.path.filename().string();
        // A file named with the extension alone would leave an empty table name, hence > and not
        // >=.
        if (file.size() > kTableExtension.size() &&
            sameName(std::string_view(file).substr(file.size() - kTableExtension.size()),
                     kTableExtension))
            names.push_back(file.substr(0, file.size() - kTableExtension.size()));
    }
    // A folder that cannot be listed must not pass for one without tables.
    if (ec) fail("the tables in " + dir.string() + " cannot be listed: " + ec.message());
    // Strings compare by bytes, so capitals come first: "Zone" stands before "area".
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace quen
