#include "host/tables/TCursor.h"

#include <algorithm>
#include <map>
#include <tuple>
#include <unordered_map>
#include <utility>

#include "host/core/Failure.h"
#include "host/core/Name.h"
#include "host/core/Quoted.h"
#include "host/tables/RecordLocks.h"
#include "host/tables/Sqlite.h"
#include "host/tables/TableName.h"

namespace quen {

namespace {

// Resets a statement when the scope ends, whichever way it ends.
struct ResetOnExit {
    sql::Statement& stmt;
    ~ResetOnExit() { stmt.reset(); }
};

}  // namespace

// An order a cursor can follow: a secondary index's, the primary key's, or the records' own.
struct TCursor::Order {
    std::string index;                 // the index as the schema names it; "" for the key's
    std::vector<std::string> terms;    // quoted ORDER BY terms, rowid last
    std::vector<std::size_t> columns;  // the fields those terms order by, rowid aside
};

// What the cursors of one table share: the connection, the schema, the orders read from it
// and the statements prepared on it.
struct TCursor::Table {
    Table(const TablePath& path, std::string spec, const LockOwner& lockOwner)
        : requested(std::move(spec)),
          label("the table " + inQuotes(requested) + " (" + path.file.string() + ")"),
          db(path.file, sql::Database::Mode::Open, label),
          owner{lockOwner.id(), lockOwner.holder()} {
        // Readers and one writer at a time go side by side, from any number of desktops.
        db.useWriteAheadLog();
    }

    // Other processes' commits change the version; this process's show in the file's count.
    Stamp stamp() { return {db.dataVersion(), db.fileWrites()}; }
    // Reads the fields; fails on a file that is not a table of ours.
    void readSchema();
    // The order of the named index, or the key's for none; fails when there is no such index.
    const Order& order(std::string_view index);
    // Prepared once for the table; each use resets it when done.
    sql::Statement& statement(const std::string& sql) {
        auto it = statements.find(sql);
        if (it == statements.end()) it = statements.emplace(sql, db.prepare(sql)).first;
        return it->second;
    }
    // Whether what was read of the file still holds: the same file, its schema unchanged. A
    // path found in the listing the file was last found in needs no look at the file, and a
    // file that nobody wrote to since its schema was last confirmed has the same schema.
    bool current(const TablePath& path) {
        bool same = path.listing != 0 && path.listing == listing;
        if (!same && db.hasMoved()) return false;
        listing = path.listing;
        Stamp now = stamp();
        if (now == confirmed) return true;
        if (db.schemaVersion() != schemaVersion) return false;
        confirmed = now;
        return true;
    }

    std::string requested;
    std::string label;
    sql::Database db;  // before the statements, which must go first
    std::int64_t schemaVersion = 0;
    locks::Owner owner;
    std::uint64_t listing = 0;  // the kept listing the file was last known to be at its path in
    Stamp confirmed;            // the file's stamp when its schema was last known to be ours
    std::vector<FieldInfo> fields;
    std::string rowid;             // a name of the rowid that no field hides
    std::string columnList;        // every field, quoted, in schema order
    std::vector<std::size_t> key;  // the primary key's fields; none when it has no key
    std::string table = sql::quoteIdentifier(kDataTable);
    std::optional<sql::Statement> rowStmt;
    std::map<std::string, Order, NameLess> orders;  // by the index asked for
    std::unordered_map<std::string, sql::Statement> statements;
    // A locate's statement among them, by the order's index, the field and whether it finds
    // blanks.
    std::map<std::tuple<std::string, std::size_t, bool>, sql::Statement*> locates;
};

void TCursor::Table::readSchema() {
    schemaVersion = db.schemaVersion();
    // A table file is data: it holds the table and its indexes, as a fixture builds them. A
    // trigger would run code of the file's own on our writes, and a view or a second table is
    // nothing a fixture makes; such files are refused before anything else is read.
    sql::Statement extra = db.prepare(
        "SELECT type, name FROM sqlite_schema WHERE NOT ((type = 'table' AND (name = ?1 OR name"
        " = ?2 OR name LIKE 'sqlite\\_%' ESCAPE '\\')) OR (type = 'index' AND tbl_name = ?1))"
        " LIMIT 1");
    extra.bindText(1, kDataTable);
    extra.bindText(2, kLockTable);
    if (extra.next())
        fail(label + " is refused: the file holds the " + extra.columnText(0) + " " +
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
            fail(label + ": the field " + inQuotes(name) + " is of the type " + inQuotes(declared) +
                 ", which is no Quen field type");
        if (info.columnInt(2) > 0) key.push_back(fields.size());
        fields.push_back({std::move(name), *type});
    }
    if (fields.empty())
        fail(label + " is not a Quen table: the file holds no table " + inQuotes(kDataTable));
    for (const char* candidate : {"rowid", "_rowid_", "oid"}) {
        bool hidden = std::any_of(fields.begin(), fields.end(),
                                  [&](const FieldInfo& f) { return sameName(f.name, candidate); });
        if (!hidden) {
            rowid = candidate;
            break;
        }
    }
    if (rowid.empty()) fail(label + ": its fields hide every name of the record number");
    for (const auto& f : fields) {
        if (!columnList.empty()) columnList += ", ";
        columnList += sql::quoteIdentifier(f.name);
    }
    rowStmt.emplace(
        db.prepare("SELECT " + columnList + " FROM " + table + " WHERE " + rowid + " = ?1"));
}

const TCursor::Order& TCursor::Table::order(std::string_view index) {
    if (auto it = orders.find(index); it != orders.end()) return it->second;
    // The order: the named index's, else the primary key's, else the records' own; ties in
    // record-number order, as SQLite's index entries are.
    Order made;
    std::string indexName;
    {
        sql::Statement list = db.prepare("SELECT name, origin FROM pragma_index_list(?1)");
        list.bindText(1, kDataTable);
        while (list.next()) {
            std::string name = list.columnText(0);
            std::string origin = list.columnText(1);
            bool wanted = index.empty() ? origin == "pk" : origin == "c" && sameName(name, index);
            if (wanted) {
                indexName = name;
                break;
            }
        }
    }
    if (!index.empty() && indexName.empty()) fail(label + " has no index " + inQuotes(index));
    if (!indexName.empty()) {
        sql::Statement cols = db.prepare(
            "SELECT cid, name, desc, coll FROM pragma_index_xinfo(?1) WHERE key = 1"
            " ORDER BY seqno");
        cols.bindText(1, indexName);
        while (cols.next()) {
            if (cols.columnInt(0) < 0)
                fail(label + ": the index " + inQuotes(indexName) +
                     " orders by an expression, which a cursor cannot follow");
            std::string term = sql::quoteIdentifier(cols.columnText(1));
            if (!cols.columnIsNull(3))
                term += " COLLATE " + sql::quoteIdentifier(cols.columnText(3));
            if (cols.columnInt(2) != 0) term += " DESC";
            made.terms.push_back(std::move(term));
            made.columns.push_back(static_cast<std::size_t>(cols.columnInt(0)));
        }
    }
    made.terms.push_back(rowid);
    made.index = index.empty() ? std::string() : indexName;
    return orders.emplace(std::string(index), std::move(made)).first->second;
}

TableCache::TableCache() = default;
TableCache::~TableCache() = default;

std::shared_ptr<TCursor::Table> TableCache::find(const TablePath& path, std::string_view spec) {
    auto it = tables_.find(key(path, spec));
    return it == tables_.end() ? nullptr : it->second;
}

void TableCache::drop(const TablePath& path, std::string_view spec) {
    tables_.erase(key(path, spec));
}

void TableCache::keep(const TablePath& path, std::string_view spec,
                      std::shared_ptr<TCursor::Table> table) {
    tables_[key(path, spec)] = std::move(table);
}

std::string TableCache::key(const TablePath& path, std::string_view spec) {
    return path.file.string() + '\n' + std::string(spec);
}

TCursor::TCursor() = default;
TCursor::~TCursor() {
    releaseLock();
}
TCursor::TCursor(TCursor&&) noexcept = default;
TCursor& TCursor::operator=(TCursor&&) noexcept = default;

TCursor::Table& TCursor::table() const {
    if (!table_) fail("the table cursor is not open");
    return *table_;
}

const std::string& TCursor::tableName() const {
    return table().requested;
}

const std::vector<FieldInfo>& TCursor::fields() const {
    return table().fields;
}

std::size_t TCursor::columnIndex(std::string_view name) const {
    const Table& t = table();
    for (std::size_t i = 0; i < t.fields.size(); ++i)
        if (sameName(t.fields[i].name, name)) return i;
    fail(t.label + " has no field " + inQuotes(name));
}

bool TCursor::hasField(std::string_view name) const {
    if (!table_) return false;
    for (const auto& f : table_->fields)
        if (sameName(f.name, name)) return true;
    return false;
}

const FieldInfo& TCursor::fieldInfo(std::string_view name) const {
    return table().fields[columnIndex(name)];
}

std::string TCursor::orderBy() const {
    std::string out;
    for (const auto& term : orderTerms_) {
        if (!out.empty()) out += ", ";
        out += term;
    }
    return out;
}

void TCursor::open(const TableContext& context, std::string_view tableSpec,
                   std::string_view index) {
    open(context, tableSpec, index, [] {});
}

void TCursor::open(const TableContext& context, std::string_view tableSpec, std::string_view index,
                   const std::function<void()>& inside) {
    if (isOpen()) close();
    TableCache* cache = context.tableCache();
    TablePath path = resolveTable(context, tableSpec, cache ? &cache->folders_ : nullptr);
    // Whether a kept table still holds is asked under the same round of the file's locks as
    // the order and the first record are read.
    std::shared_ptr<Table> t = cache ? cache->find(path, tableSpec) : nullptr;
    std::optional<sql::ReadScope> read;
    if (t) {
        read.emplace(t->db);
        if (!t->current(path)) {
            read.reset();
            cache->drop(path, tableSpec);
            t.reset();
        }
    }
    if (!t) {
        t = std::make_shared<Table>(path, std::string(tableSpec), context.lockOwner());
        t->listing = path.listing;
        read.emplace(t->db);
        t->readSchema();
        t->confirmed = t->stamp();
        if (cache) cache->keep(path, tableSpec, t);
    }
    const Order& order = t->order(index);

    // Commit to the new table only now that everything has been read.
    table_ = std::move(t);
    index_ = order.index;
    orderTerms_ = order.terms;
    orderColumns_ = order.columns;
    edit_ = false;
    inserting_ = false;
    onRecord_ = false;
    atEnd_ = true;
    order_.reset();
    position_.reset();
    lastPosition_ = 0;
    forgetChanges();
    row_.clear();
    keyViolation_.clear();
    seen_ = check();
    ++changes_;

    inside();
    if (hasRecord()) return;
    sql::Statement& firstRow =
        table_->statement("SELECT " + table_->rowid + ", " + table_->columnList + " FROM " +
                          table_->table + " ORDER BY " + orderBy() + " LIMIT 1");
    ResetOnExit reset{firstRow};
    if (firstRow.next()) {
        standOnRowOf(firstRow);
        position_ = 0;
    }
}

void TCursor::close() {
    if (!table_) return;
    std::string lost;
    try {
        if (isModified() && !post()) lost = keyViolation_;
    } catch (const Failure& f) {
        lost = f.what();
    }
    std::string label = table_->label;
    releaseLock();
    table_.reset();
    order_.reset();
    position_.reset();
    row_.clear();
    pending_.clear();
    orderTerms_.clear();
    orderColumns_.clear();
    index_.clear();
    edit_ = inserting_ = onRecord_ = false;
    atEnd_ = true;
    if (!lost.empty()) fail(label + " was closed and its unposted changes were lost: " + lost);
}

bool TCursor::readRow(std::int64_t rowid, std::vector<Value>& row) const {
    sql::Statement& s = *table().rowStmt;
    ResetOnExit reset{s};
    s.bindInt(1, rowid);
    if (!s.next()) return false;
    rowOf(s, 0, row);
    return true;
}

void TCursor::rowOf(const sql::Statement& s, int from, std::vector<Value>& row) const {
    const Table& t = table();
    row.clear();
    row.reserve(t.fields.size());
    for (std::size_t i = 0; i < t.fields.size(); ++i) {
        try {
            row.push_back(readFieldValue(s, from + static_cast<int>(i), t.fields[i].type));
        } catch (const Failure& f) {
            fail(t.label + ": the field " + inQuotes(t.fields[i].name) + ": " + f.what());
        }
    }
}

bool TCursor::loadRow(std::int64_t rowid) {
    std::vector<Value> row;
    if (!readRow(rowid, row)) return false;
    row_ = std::move(row);
    return true;
}

void TCursor::requireUnchanged(const std::vector<Value>& expected, bool byKey, const char* what) {
    Table& t = table();
    std::vector<Value> now;
    bool present = readRow(rowid_, now);
    bool same = present;
    if (same && byKey && !t.key.empty()) {
        for (std::size_t i : t.key) same = same && now[i] == expected[i];
    } else if (same) {
        same = now == expected;
    }
    if (same) return;
    forgetChanges();
    keyViolation_.clear();
    order_.reset();
    position_.reset();
    if (present)
        row_ = std::move(now);
    else
        standAtPosition(lastPosition_);
    seen_ = check();
    fail(t.label + ": the record cannot be " + what + ": it was " +
         (present ? "changed or replaced" : "deleted") +
         " by another user since it was read; nothing was written, and the record shows as it "
         "now stands");
}

void TCursor::standOn(std::int64_t rowid) {
    if (locked_ && *locked_ != rowid) releaseLock();
    if (!loadRow(rowid)) fail(table().label + ": a record vanished while the cursor moved to it");
    stoodOn(rowid);
}

void TCursor::standOnRowOf(sql::Statement& s) {
    std::int64_t rowid = s.columnInt(0);
    std::vector<Value> row;
    rowOf(s, 1, row);
    s.reset();  // done with the statement before a lock is let go
    if (locked_ && *locked_ != rowid) releaseLock();
    row_ = std::move(row);
    stoodOn(rowid);
}

void TCursor::stoodOn(std::int64_t rowid) {
    rowid_ = rowid;
    onRecord_ = true;
    inserting_ = false;
    atEnd_ = false;
    position_.reset();
    forgetChanges();
    changesLost_ = false;
}

void TCursor::standAtPosition(std::size_t position) {
    const auto& o = order();
    forgetChanges();
    if (o.empty()) {
        releaseLock();
        onRecord_ = false;
        inserting_ = false;
        atEnd_ = true;
        row_.clear();
        position_.reset();
        return;
    }
    position = std::min(position, o.size() - 1);
    standOn(o[position]);
    position_ = position;
    lastPosition_ = position;
}

TCursor::Stamp TCursor::check() {
    return table().stamp();
}

void TCursor::refresh() {
    sql::ReadScope read(table().db);
    Stamp now = check();
    if (now == seen_) return;
    seen_ = now;
    ++changes_;
    order_.reset();
    position_.reset();
    if (onRecord_ && !inserting_ && !loadRow(rowid_)) {
        // Changes begun on the record that went must not land on the one that took its place.
        bool begun = editedFrom_.has_value();
        standAtPosition(lastPosition_);
        changesLost_ = begun;
    }
}

const std::vector<std::int64_t>& TCursor::order() {
    if (!order_) {
        Table& t = table();
        sql::Statement& s =
            t.statement("SELECT " + t.rowid + " FROM " + t.table + " ORDER BY " + orderBy());
        ResetOnExit reset{s};
        std::vector<std::int64_t> rows;
        while (s.next()) rows.push_back(s.columnInt(0));
        order_ = std::move(rows);
        position_.reset();
    }
    return *order_;
}

bool TCursor::keepsOrder() const {
    return std::none_of(orderColumns_.begin(), orderColumns_.end(),
                        [&](std::size_t c) { return c < pending_.size() && pending_[c]; });
}

void TCursor::postBeforeMove() {
    if (isModified()) {
        if (!post()) fail(table().label + ": the record cannot be left: " + keyViolation_);
    } else if (inserting_) {
        cancelRecord();
    }
}

std::size_t TCursor::position() {
    refresh();
    if (inserting_) fail(table().label + ": the new record has no place until it is posted");
    if (!onRecord_) fail(table().label + " has no current record");
    if (!position_) {
        const auto& o = order();
        auto it = std::find(o.begin(), o.end(), rowid_);
        if (it == o.end()) fail(table().label + ": the current record has vanished");
        position_ = static_cast<std::size_t>(it - o.begin());
    }
    lastPosition_ = *position_;
    return *position_;
}

std::size_t TCursor::recordCount() {
    refresh();
    if (order_) return order_->size();
    Table& t = table();
    sql::Statement& s = t.statement("SELECT count(*) FROM " + t.table);
    ResetOnExit reset{s};
    if (!s.next()) t.db.fault("its records cannot be counted");
    return static_cast<std::size_t>(s.columnInt(0));
}

bool TCursor::mayHaveChanged(bool askFile) {
    if (!table_) return false;
    if (seen_.fileWrites != table_->db.fileWrites()) return true;
    return askFile && table_->db.dataVersion() != seen_.dataVersion;
}

std::vector<std::vector<Value>> TCursor::rowsAt(std::size_t from, std::size_t count) {
    sql::ReadScope read(table().db);
    refresh();
    const auto& o = order();
    std::vector<std::vector<Value>> rows;
    for (std::size_t p = from; p < o.size() && rows.size() < count; ++p) {
        std::vector<Value> row;
        if (!readRow(o[p], row)) fail(table().label + ": a record vanished while it was read");
        rows.push_back(std::move(row));
    }
    return rows;
}

std::vector<std::vector<Value>> TCursor::readFields(const std::vector<std::string>& names,
                                                    std::size_t limit) {
    Table& t = table();
    std::vector<std::size_t> cols;
    std::string list;
    for (const auto& name : names) {
        cols.push_back(columnIndex(name));
        if (!list.empty()) list += ", ";
        list += sql::quoteIdentifier(t.fields[cols.back()].name);
    }
    sql::ReadScope read(t.db);
    refresh();
    sql::Statement& s =
        t.statement("SELECT " + list + " FROM " + t.table + " ORDER BY " + orderBy() + " LIMIT ?1");
    ResetOnExit reset{s};
    s.bindInt(1, static_cast<std::int64_t>(limit));  // too large a limit wraps to -1: none
    std::vector<std::vector<Value>> rows;
    while (s.next()) {
        std::vector<Value> row;
        row.reserve(cols.size());
        for (std::size_t i = 0; i < cols.size(); ++i) {
            const FieldInfo& f = t.fields[cols[i]];
            try {
                row.push_back(readFieldValue(s, static_cast<int>(i), f.type));
            } catch (const Failure& e) {
                fail(t.label + ": the field " + inQuotes(f.name) + ": " + e.what());
            }
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

bool TCursor::moveTo(std::size_t position) {
    postBeforeMove();
    sql::ReadScope read(table().db);
    refresh();
    const auto& o = order();
    if (position >= o.size()) return false;
    standOn(o[position]);
    position_ = position;
    lastPosition_ = position;
    return true;
}

bool TCursor::first() {
    postBeforeMove();
    sql::ReadScope read(table().db);
    refresh();
    if (order().empty()) {
        standAtPosition(0);
        return false;
    }
    return moveTo(0);
}

bool TCursor::last() {
    postBeforeMove();
    sql::ReadScope read(table().db);
    refresh();
    const auto& o = order();
    if (o.empty()) {
        standAtPosition(0);
        return false;
    }
    return moveTo(o.size() - 1);
}

bool TCursor::next() {
    postBeforeMove();
    sql::ReadScope read(table().db);
    refresh();
    if (!onRecord_) {
        atEnd_ = true;
        return false;
    }
    std::size_t p = position();
    if (p + 1 >= order().size()) {
        atEnd_ = true;
        return false;
    }
    return moveTo(p + 1);
}

bool TCursor::prior() {
    postBeforeMove();
    sql::ReadScope read(table().db);
    refresh();
    if (!onRecord_) return false;
    std::size_t p = position();
    if (p == 0) return false;
    return moveTo(p - 1);
}

bool TCursor::locate(std::string_view field, const Value& value) {
    postBeforeMove();
    sql::ReadScope read(table().db);
    refresh();
    Table& t = table();
    std::size_t c = columnIndex(field);
    const FieldInfo& f = t.fields[c];
    Value v;
    try {
        v = toFieldValue(f.type, value);
    } catch (const Failure& e) {
        fail(t.label + ": no record can have " + inQuotes(value.asString()) + " in the field " +
             inQuotes(f.name) + ": " + e.what());
    }
    sql::Statement*& found = t.locates[{index_, c, v.isBlank()}];
    if (!found) {
        std::string column = sql::quoteIdentifier(f.name);
        std::string where;
        if (!v.isBlank())
            where = column + " = ?1";
        else if (f.type.kind == FieldKind::Alpha)
            where = "(" + column + " IS NULL OR " + column + " = '')";
        else
            where = column + " IS NULL";
        found = &t.statement("SELECT " + t.rowid + ", " + t.columnList + " FROM " + t.table +
                             " WHERE " + where + " ORDER BY " + orderBy() + " LIMIT 1");
    }
    sql::Statement& s = *found;
    ResetOnExit reset{s};
    if (!v.isBlank()) bindFieldValue(s, 1, f.type, v);
    if (!s.next()) return false;
    standOnRowOf(s);
    return true;
}

void TCursor::scan(const std::function<void()>& visit) {
    if (!first()) return;
    do {
        visit();
    } while (next());
}

Value TCursor::field(std::string_view name) {
    // The move read the record whole, so its fields ask the file again only once this process
    // wrote to it (through any connection); other processes' changes show at the next move.
    if (seen_.fileWrites != table().db.fileWrites()) refresh();
    std::size_t i = columnIndex(name);
    if (!hasRecord())
        fail(table().label + " has no current record to read " + inQuotes(name) + " of");
    if (pending_[i]) return *pending_[i];
    return row_[i];
}

bool TCursor::fieldValue(std::string_view name, Value& out) {
    if (!hasField(name)) return false;
    try {
        out = field(name);
        return true;
    } catch (const Failure&) {
        return false;
    }
}

void TCursor::requireEdit(const char* what) const {
    if (!edit_) fail(table().label + " is not in edit mode: cannot " + what);
}

void TCursor::edit() {
    table();
    edit_ = true;
}

void TCursor::endEdit() {
    if (!edit_) return;
    if (isModified() && !post()) fail(table().label + " stays in edit mode: " + keyViolation_);
    if (inserting_) cancelRecord();
    edit_ = false;
}

void TCursor::setField(std::string_view name, const Value& value) {
    requireEdit("change a field");
    std::size_t i = columnIndex(name);
    const FieldInfo& f = table().fields[i];
    if (!hasRecord())
        fail(table().label + " has no current record to change " + inQuotes(f.name) + " of");
    Value converted;
    try {
        converted = toFieldValue(f.type, value);
    } catch (const Failure& e) {
        fail(table().label + ": the field " + inQuotes(f.name) + " cannot hold " +
             inQuotes(value.asString()) + ": " + e.what());
    }
    if (!beginChanges()) fail(lockConflict_);
    pending_[i] = std::move(converted);
}

bool TCursor::beginChanges() {
    lockConflict_.clear();
    if (editedFrom_ || !onRecord_ || inserting_) return true;
    Table& t = table();
    sql::WriteScope write(t.db);
    if (auto holder = locks::take(t.db, rowid_, t.owner)) {
        lockConflict_ = "the record of " + t.label + " is locked: " + *holder + " is editing it";
        return false;
    }
    // The changes begin from the record as it stands now, which the lock keeps so.
    std::vector<Value> now;
    if (!readRow(rowid_, now))  // the lock goes with the scope's rollback
        fail(t.label + ": the record cannot be edited: it was deleted by another user");
    write.commit();
    locked_ = rowid_;
    row_ = std::move(now);
    editedFrom_ = row_;
    return true;
}

std::optional<std::string> TCursor::lockedElsewhere() {
    if (!onRecord_ || inserting_) return std::nullopt;
    Table& t = table();
    if (auto holder = locks::heldElsewhere(t.db, rowid_, t.owner))
        return "the record of " + t.label + " is locked: " + *holder + " is editing it";
    return std::nullopt;
}

void TCursor::releaseLock() {
    if (!locked_ || !table_) return;
    std::int64_t record = *std::exchange(locked_, std::nullopt);
    try {
        locks::release(table_->db, record, table_->owner);
    } catch (const Failure&) {
        // Left behind, the lock ends with its owner.
    }
}

void TCursor::forgetChanges() {
    pending_.assign(table().fields.size(), std::nullopt);
    editedFrom_.reset();
}

bool TCursor::isModified() const {
    return std::any_of(pending_.begin(), pending_.end(),
                       [](const auto& p) { return p.has_value(); });
}

bool TCursor::post() {
    keyViolation_.clear();
    if (std::exchange(changesLost_, false)) {
        forgetChanges();
        fail(table().label +
             ": the record cannot be posted: it was deleted by another user since it "
             "was read; nothing was written, and the record shows as it now "
             "stands");
    }
    if (!isModified()) return true;
    requireEdit("post a record");
    Table& t = table();
    std::vector<std::size_t> cols;
    std::string sql;
    if (inserting_) {
        std::string params;
        for (std::size_t i = 0; i < t.fields.size(); ++i) {
            cols.push_back(i);
            params += (i ? ", ?" : "?") + std::to_string(i + 1);
        }
        sql = "INSERT INTO " + t.table + " (" + t.columnList + ") VALUES (" + params + ")";
    } else {
        std::string sets;
        for (std::size_t i = 0; i < t.fields.size(); ++i) {
            if (!pending_[i]) continue;
            cols.push_back(i);
            if (!sets.empty()) sets += ", ";
            sets += sql::quoteIdentifier(t.fields[i].name) + " = ?" + std::to_string(cols.size());
        }
        sql = "UPDATE " + t.table + " SET " + sets + " WHERE " + t.rowid + " = ?" +
              std::to_string(cols.size() + 1);
    }
    // The record is named by its number, which SQLite hands out again once the record is gone:
    // the check that it still holds what editing began from and the write are one transaction.
    sql::WriteScope write(t.db);
    const bool unseenWrites = check() != seen_;  // the order may be stale whatever this post does
    if (!inserting_) requireUnchanged(editedFrom_ ? *editedFrom_ : row_, false, "posted");
    sql::Statement& s = t.statement(sql);
    ResetOnExit reset{s};
    int param = 0;
    for (std::size_t i : cols) {
        const Value& v = pending_[i] ? *pending_[i] : row_[i];
        bindFieldValue(s, ++param, t.fields[i].type, v);
    }
    if (!inserting_) s.bindInt(++param, rowid_);
    if (s.step() == sql::Step::Constraint) {
        std::string detail = s.constraintMessage();
        if (auto colon = detail.find(": "); colon != std::string::npos)
            detail = detail.substr(colon + 2);
        std::string prefix = std::string(kDataTable) + ".";
        for (std::size_t at; (at = detail.find(prefix)) != std::string::npos;)
            detail.erase(at, prefix.size());
        if (detail.empty()) detail = "its key";
        bool blank = s.constraintMessage().find("NOT NULL") != std::string::npos;
        keyViolation_ =
            blank ? "key violation in " + t.label + ": the key field " + detail + " is blank"
                  : "key violation in " + t.label + ": another record has the same " + detail;
        return false;
    }
    if (!inserting_ && !unseenWrites && keepsOrder()) {
        // The record kept its place, so the order and its position stay good.
    } else {
        order_.reset();
        position_.reset();
    }
    if (inserting_) {
        rowid_ = t.db.lastInsertRowid();
        inserting_ = false;
    }
    onRecord_ = true;
    atEnd_ = false;
    forgetChanges();
    if (!loadRow(rowid_)) fail(t.label + ": the posted record vanished");
    releaseLock();
    write.commit();
    seen_ = check();
    ++changes_;
    return true;
}

void TCursor::cancelRecord() {
    table();
    forgetChanges();
    releaseLock();
    changesLost_ = false;
    keyViolation_.clear();
    if (inserting_) {
        inserting_ = false;
        if (onRecord_ && !loadRow(rowid_)) standAtPosition(lastPosition_);
    }
}

void TCursor::insertRecord() {
    requireEdit("insert a record");
    postBeforeMove();
    if (onRecord_) position();  // remember where to come back to
    Table& t = table();
    inserting_ = true;
    atEnd_ = false;
    row_.clear();
    for (const auto& f : t.fields) row_.push_back(blankFieldValue(f.type));
    forgetChanges();
}

void TCursor::deleteRecord() {
    requireEdit("delete a record");
    if (inserting_) {
        cancelRecord();
        return;
    }
    if (!onRecord_) fail(table().label + " has no current record to delete");
    Table& t = table();
    sql::WriteScope write(t.db);
    if (auto holder = locks::heldElsewhere(t.db, rowid_, t.owner))
        fail("the record of " + t.label + " cannot be deleted: it is locked: " + *holder +
             " is editing it");
    requireUnchanged(row_, true, "deleted");
    std::size_t p = position();
    sql::Statement& s = t.statement("DELETE FROM " + t.table + " WHERE " + t.rowid + " = ?1");
    ResetOnExit reset{s};
    s.bindInt(1, rowid_);
    if (s.step() == sql::Step::Constraint)
        fail(t.label + ": the record cannot be deleted: " + s.constraintMessage());
    releaseLock();
    write.commit();
    seen_ = check();
    ++changes_;
    order_.reset();
    onRecord_ = false;
    standAtPosition(p);
}

void TCursor::attach(const TCursor& other) {
    if (!other.table_) fail("a cursor cannot attach to a cursor that is not open");
    if (&other == this) return;
    table_ = other.table_;
    index_ = other.index_;
    orderTerms_ = other.orderTerms_;
    orderColumns_ = other.orderColumns_;
    edit_ = false;
    inserting_ = false;
    onRecord_ = other.onRecord_;
    atEnd_ = other.atEnd_;
    rowid_ = other.rowid_;
    order_.reset();
    position_.reset();
    lastPosition_ = other.lastPosition_;
    forgetChanges();
    keyViolation_.clear();
    sql::ReadScope read(table_->db);
    seen_ = check();
    ++changes_;
    row_.clear();
    if (onRecord_ && !loadRow(rowid_)) standAtPosition(lastPosition_);
}

}  // namespace quen
