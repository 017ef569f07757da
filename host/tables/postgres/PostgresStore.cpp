#include "host/tables/postgres/PostgresStore.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <limits>
#include <map>
#include <mutex>
#include <pqxx/pqxx>
#include <set>

#include "host/core/Constants.h"
#include "host/core/Failure.h"
#include "host/core/Name.h"
#include "host/core/Quoted.h"
#include "host/tables/OrderRanges.h"
#include "host/tables/StoreCounters.h"
#include "host/tables/postgres/PostgresConnection.h"
#include "host/tables/postgres/PostgresText.h"

namespace quen {

namespace {

// One write counter per table of a database, shared by every connection this process has open
// to it.
std::shared_ptr<std::atomic<std::uint64_t>> writeCounterFor(const std::string& key) {
    static std::mutex mutex;
    static std::map<std::string, std::weak_ptr<std::atomic<std::uint64_t>>> counters;
    std::lock_guard lock(mutex);
    std::erase_if(counters, [](const auto& entry) { return entry.second.expired(); });
    auto& slot = counters[key];
    auto counter = slot.lock();
    if (!counter) {
        counter = std::make_shared<std::atomic<std::uint64_t>>(0);
        slot = counter;
    }
    return counter;
}

// The host error code a person is shown a failure of the server's under, by its SQLSTATE: a
// full disk, a server shutting down or starting, a database that may only be read; 0 for the
// statement's own faults.
int serverFaultCode(const pqxx::failure& error) {
    const auto* refused = dynamic_cast<const pqxx::sql_error*>(&error);
    if (!refused) return peStoreFailed;
    const std::string& state = refused->sqlstate();
    if (state == "53100") return peDiskFull;
    if (state.starts_with("08") || state.starts_with("57P")) return peServerUnreachable;
    if (state == "25006") return peTableReadOnly;
    if (state.starts_with("53") || state.starts_with("58") || state.starts_with("XX"))
        return peStoreFailed;
    return 0;
}

// The server's message without its "ERROR:" and detail lines.
std::string firstLineOf(std::string text) {
    if (auto end = text.find('\n'); end != std::string::npos) text.resize(end);
    if (text.rfind("ERROR:  ", 0) == 0) text.erase(0, 8);
    return text;
}

struct PgOrder : StoreOrder {
    std::string by;                 // the ORDER BY terms, quoted, the record column last
    std::vector<std::string> sort;  // each field's term as compared, then the record column
    // Whether each term may hold none: only then is where nones sort said, as an index of a
    // field that never does sorts them the server's way, and a sort saying otherwise could
    // not read that index.
    std::vector<bool> nullable;
};

// Parameters for a statement: texts, or none for NULL.
class Params {
  public:
    void add(std::optional<std::string> v) { values_.push_back(std::move(v)); }
    void add(std::int64_t v) { values_.push_back(std::to_string(v)); }
    std::size_t size() const { return values_.size(); }
    std::vector<const char*> pointers() const {
        std::vector<const char*> out;
        for (const auto& v : values_) out.push_back(v ? v->c_str() : nullptr);
        return out;
    }

  private:
    std::vector<std::optional<std::string>> values_;
};

class PgTable;

class PgTransaction final : public StoreTransaction {
  public:
    PgTransaction(PgTable* table, std::uint64_t number) : table_(table), number_(number) {}
    ~PgTransaction() override;
    void commit() override;

  private:
    PgTable* table_;  // null when it joined another, or after commit()
    std::uint64_t number_;
};

class NoTransaction final : public StoreTransaction {
  public:
    void commit() override {}
};

class PgTable final : public StoredTable {
  public:
    PgTable(const TablePath& path, std::string requested, const LockOwner& owner,
            std::shared_ptr<PostgresConnection> connection)
        : StoredTable(requested,
                      "the table " + inQuotes(requested) + " (" + path.database->redacted() + ")",
                      owner),
          name_(path.name),
          connection_(std::move(connection)) {
        try {
            connection_->reach();
        } catch (const std::exception& e) {
            fail(peServerUnreachable, label_ + " cannot be opened: " + std::string(e.what()));
        }
    }

    void readSchema() override;

    std::unique_ptr<StoreTransaction> read() override { return std::make_unique<NoTransaction>(); }
    std::unique_ptr<StoreTransaction> write() override {
        ensureHistory();
        std::uint64_t number =
            guarded("the table cannot be written", [&] { return connection_->begin(); });
        return std::make_unique<PgTransaction>(number ? this : nullptr, number);
    }
    void endTransaction(std::uint64_t number, bool commit) {
        held_.reset();
        const bool madeLocks = std::exchange(locksMadeInTransaction_, false);
        if (commit) {
            guarded("the change cannot be written", [&] { connection_->commit(number); });
            locksReady_ = locksReady_ || madeLocks;
        } else {
            connection_->rollback(number);
        }
    }

    StoreStamp stamp() override { return {outsideVersion(), localWrites()}; }
    std::uint64_t localWrites() const override { return writes_->load(std::memory_order_relaxed); }
    std::int64_t outsideVersion() override {
        // Reads what reached the connection's socket; never waits and asks nothing.
        return guarded("the table's changes cannot be read",
                       [&] { return connection_->changesOf(channelPayload_); });
    }
    // A rebuilt table is a table of another oid: the one read must still be there, as it was.
    bool current(const TablePath&) override {
        Params p;
        p.add(oid_);
        pqxx::result r = run("SELECT relname FROM pg_class WHERE oid = $1", p);
        return !r.empty() && r[0][0].c_str() == relname_;
    }

    const StoreOrder& order(std::string_view index) override;

    std::size_t recordCount() override {
        return run("SELECT count(*) FROM " + table_, {})[0][0].as<std::size_t>();
    }

    bool readRecord(const StoreOrder& order, RecordId id, StoredRecord& record) override {
        // The record as the write in this transaction left it, which its row lock keeps so.
        if (held_ && connection_->inTransaction() &&
            held_->result.at(0).at(held_->from).as<RecordId>() == id) {
            record = recordOf(held_->result.at(0), order, held_->from);
            held_.reset();
            return true;
        }
        held_.reset();
        Params p;
        p.add(id);
        pqxx::result r = run(selectRecords_ + " WHERE " + recordColumn_ + " = $1" +
                                 (connection_->inTransaction() ? " FOR UPDATE" : ""),
                             p);
        if (r.empty()) return false;
        record = recordOf(r[0], order);
        return true;
    }

    // The ranges in one statement, one trip to the server: each range's nearest records, then
    // the nearest of all of them in the order.
    std::vector<StoredRecord> beside(const StoreOrder& order, const OrderPlace* place, bool after,
                                     std::size_t limit) override {
        const auto& o = static_cast<const PgOrder&>(order);
        std::vector<StoredRecord> found;
        if (limit == 0) return found;
        Params p;
        p.add(static_cast<std::int64_t>(
            std::min<std::size_t>(limit, std::numeric_limits<std::int64_t>::max())));
        std::string ranges;
        const std::vector<bool> ascending(o.columns.size(), false);
        for (const OrderRange& range : rangesBeside(ascending, place, after)) {
            if (!ranges.empty()) ranges += " UNION ALL ";
            std::string conditions = where(o, range, place, p);
            ranges += "(" + selectRecords_ + conditions + " ORDER BY " + sortedBy(o, range) +
                      " LIMIT $1)";
        }
        const OrderRange whole{{}, 0, !after};
        for (const auto& row : run("SELECT * FROM (" + ranges + ") AS beside ORDER BY " +
                                       sortedBy(o, whole) + " LIMIT $1",
                                   p))
            found.push_back(recordOf(row, order));
        return found;
    }

    std::size_t countBefore(const StoreOrder& order, const OrderPlace& place) override {
        const auto& o = static_cast<const PgOrder&>(order);
        std::size_t count = 0;
        const std::vector<bool> ascending(o.columns.size(), false);
        for (const OrderRange& range : rangesBeside(ascending, &place, false)) {
            Params p;
            std::string sql = "SELECT count(*) FROM " + table_ + where(o, range, &place, p);
            count += run(sql, p)[0][0].as<std::size_t>();
        }
        return count;
    }

    std::optional<StoredRecord> atPosition(const StoreOrder& order, std::size_t position) override {
        if (position > static_cast<std::size_t>(std::numeric_limits<std::int64_t>::max()))
            return std::nullopt;
        Params p;
        p.add(static_cast<std::int64_t>(position));
        pqxx::result r = run(selectRecords_ + " ORDER BY " + by(order) + " LIMIT 1 OFFSET $1", p);
        if (r.empty()) return std::nullopt;
        return recordOf(r[0], order);
    }

    std::optional<StoredRecord> locate(const StoreOrder& order, std::size_t field,
                                       const Value& value) override {
        const FieldInfo& f = fields_[field];
        std::string column = quoted(f.name);
        std::string where;
        Params p;
        if (!value.isBlank()) {
            where = column + " = $1";
            p.add(toPostgresText(f.type, value));
        } else if (f.type.kind == FieldKind::Alpha) {
            where = "(" + column + " IS NULL OR " + column + " = '')";
        } else {
            where = column + " IS NULL";
        }
        pqxx::result r =
            run(selectRecords_ + " WHERE " + where + " ORDER BY " + by(order) + " LIMIT 1", p);
        if (r.empty()) return std::nullopt;
        return recordOf(r[0], order);
    }

    std::vector<std::vector<Value>> readFields(const StoreOrder& order,
                                               const std::vector<std::size_t>& cols,
                                               std::size_t limit) override {
        std::string list;
        for (std::size_t c : cols) {
            if (!list.empty()) list += ", ";
            list += quoted(fields_[c].name);
        }
        Params p;
        p.add(static_cast<std::int64_t>(
            std::min<std::size_t>(limit, std::numeric_limits<std::int64_t>::max())));
        pqxx::result r =
            run("SELECT " + list + " FROM " + table_ + " ORDER BY " + by(order) + " LIMIT $1", p);
        std::vector<std::vector<Value>> rows;
        for (const auto& found : r) {
            std::vector<Value> row;
            for (std::size_t i = 0; i < cols.size(); ++i)
                row.push_back(fieldOf(found[static_cast<int>(i)], cols[i]));
            rows.push_back(std::move(row));
        }
        return rows;
    }

    std::optional<KeyViolation> update(RecordId id, const std::vector<std::size_t>& cols,
                                       const std::vector<Value>& values) override {
        std::string sets;
        Params p;
        for (std::size_t i = 0; i < cols.size(); ++i) {
            if (!sets.empty()) sets += ", ";
            sets += quoted(fields_[cols[i]].name) + " = $" + std::to_string(i + 1);
            p.add(toPostgresText(fields_[cols[i]].type, values[i]));
        }
        p.add(id);
        return written("UPDATE " + table_ + " SET " + sets + " WHERE " + recordColumn_ + " = $" +
                           std::to_string(cols.size() + 1) + " RETURNING " + recordColumn_ + ", " +
                           columnList_,
                       p, nullptr, {TableChange::Kind::Update, 0, cols, {}});
    }

    std::optional<KeyViolation> insert(const std::vector<Value>& row, RecordId& id) override {
        std::string params;
        Params p;
        for (std::size_t i = 0; i < fields_.size(); ++i) {
            params += (i ? ", $" : "$") + std::to_string(i + 1);
            p.add(toPostgresText(fields_[i].type, row[i]));
        }
        return written("INSERT INTO " + table_ + " (" + columnList_ + ") VALUES (" + params +
                           ") RETURNING " + recordColumn_ + ", " + columnList_,
                       p, &id, {TableChange::Kind::Insert, 0, {}, {}});
    }

    void remove(RecordId id) override {
        Params p;
        p.add(id);
        if (written("DELETE FROM " + table_ + " WHERE " + recordColumn_ + " = $1 RETURNING " +
                        recordColumn_,
                    p, nullptr, {TableChange::Kind::Delete, 0, {}, {}}))
            fail(label_ + ": the record cannot be deleted");
    }

    std::optional<std::string> lock(RecordId id) override;
    bool stillHeld(RecordId id) override { return connection_->holds({oid_, id}); }
    std::optional<std::string> lockedElsewhere(RecordId id) override;
    void unlock(RecordId id) override;

    void writeHistory(HistoryRow row) override {
        row.table = relname_;
        ensureHistory();
        Params p;
        p.add(std::optional<std::string>(row.table));
        p.add(std::optional<std::string>(row.key));
        p.add(std::optional<std::string>(row.action));
        p.add(std::optional<std::string>(row.person));
        p.add(std::optional<std::string>(row.time));
        p.add(row.before);
        p.add(row.after);
        try {
            exec("INSERT INTO " + history_ +
                     " (table_name, record_key, action, person, \"time\", before, after) VALUES"
                     " ($1, $2, $3, $4, $5, $6, $7)",
                 p);
        } catch (const pqxx::failure& e) {
            historyReady_ = false;  // dropped since, perhaps: the next change looks again
            failed("its history cannot be written", e);
        }
    }
    std::vector<HistoryRow> readHistory(const std::optional<std::string>& key) override;
    void installHistoryTrigger() override;

  private:
    friend class PgTransaction;

    std::string quoted(const std::string& name) {
        return guarded("a name cannot be quoted", [&] {
            return connection_->withConnection(
                [&](pqxx::connection_base& c) { return c.quote_name(name); });
        });
    }
    const std::string& by(const StoreOrder& order) const {
        return static_cast<const PgOrder&>(order).by;
    }
    // Runs f, a failure of the server's becoming one that names the table.
    template <class F>
    auto guarded(const std::string& what, F&& f) -> decltype(f()) {
        try {
            return f();
        } catch (const pqxx::failure& e) {
            failed(what, e);
        }
    }
    // A failure of the client library's, as one that names the table; a connection that broke
    // is dropped, so that the next use opens another rather than failing ever after.
    [[noreturn]] void failed(const std::string& what, const pqxx::failure& e) {
        if (connection_->droppedIfBroken(e))
            fail(peServerUnreachable,
                 label_ + ": " + what + ": the connection to the database broke (" +
                     firstLineOf(e.what()) + "); the next use opens a new one");
        fail(serverFaultCode(e), label_ + ": " + what + ": " + firstLineOf(e.what()));
    }
    pqxx::result exec(const std::string& sql, const Params& p) {
        return connection_->exec(sql, p.pointers());
    }
    pqxx::result run(const std::string& sql, const Params& p) {
        return guarded("the table cannot be read or written", [&] { return exec(sql, p); });
    }
    // What the notice of a write to the table says.
    // The table, this process (whose listener tells its own notices apart), and the change,
    // the record's number to follow (noticeOf, PostgresListener.h).
    std::string noticePayload(const TableChange& change) const {
        return channelPayload_ + "\n" + processTag() + "\n" + changeText(change);
    }
    // A write (returning the record column, then the record as written, if any), and in the same
    // statement the notice of it that reaches every listening connection at its commit. The
    // record written is kept for a read of it later in the transaction.
    std::optional<KeyViolation> written(const std::string& sql, Params p, RecordId* id,
                                        const TableChange& change) {
        sql::countThreadWrite();
        writes_->fetch_add(1, std::memory_order_relaxed);
        held_.reset();
        p.add(std::optional<std::string>(noticePayload(change)));
        try {
            pqxx::result r = exec("WITH written AS (" + sql + ") SELECT *, pg_notify('" +
                                      kChangeChannel + "', $" + std::to_string(p.size()) +
                                      "::text || written." + recordColumn_ + "::text) FROM written",
                                  p);
            if (id) *id = r.at(0).at(0).as<RecordId>();
            if (!r.empty() && r.columns() > 2) held_ = Held{std::move(r), 0};
            return std::nullopt;
        } catch (const pqxx::unique_violation& e) {
            return KeyViolation{false, constraintFields(e.what())};
        } catch (const pqxx::not_null_violation& e) {
            return KeyViolation{true, nullColumn(e.what())};
        } catch (const pqxx::failure& e) {
            failed("the table cannot be written", e);
        }
    }
    // "Key ("Name", "Colour")=(...) already exists." names the fields.
    static std::string constraintFields(const std::string& message) {
        auto from = message.find("Key (");
        auto to = message.find(")=(", from);
        if (from == std::string::npos || to == std::string::npos) return {};
        std::string fields = message.substr(from + 5, to - from - 5);
        std::erase(fields, '"');
        return fields;
    }
    static std::string nullColumn(const std::string& message) {
        auto from = message.find('"');
        auto to = message.find('"', from + 1);
        if (from == std::string::npos || to == std::string::npos) return {};
        return message.substr(from + 1, to - from - 1);
    }
    Value fieldOf(const pqxx::field& f, std::size_t field) const {
        try {
            return fromPostgresText(
                fields_[field].type,
                f.is_null() ? std::nullopt : std::optional<std::string>(f.c_str()));
        } catch (const Failure& e) {
            fail(label_ + ": the field " + inQuotes(fields_[field].name) + ": " + e.what());
        }
    }
    void rowOf(const pqxx::row& r, int from, std::vector<Value>& row) const {
        row.clear();
        row.reserve(fields_.size());
        for (std::size_t i = 0; i < fields_.size(); ++i)
            row.push_back(fieldOf(r[from + static_cast<int>(i)], i));
    }
    // The record column, then every field, from the row, with the record's place.
    StoredRecord recordOf(const pqxx::row& r, const StoreOrder& order, int from = 0) const {
        StoredRecord record;
        record.place.id = r[from].as<RecordId>();
        rowOf(r, from + 1, record.row);
        for (std::size_t c : order.columns) {
            const pqxx::field f = r[from + 1 + static_cast<int>(c)];
            StoredValue v;
            if (!f.is_null()) {
                v.kind = StoredValue::Kind::Text;
                v.text = f.c_str();
            }
            record.place.values.push_back(std::move(v));
        }
        return record;
    }
    // " WHERE" and the range's conditions, the place's values added to p as they come.
    static std::string where(const PgOrder& o, const OrderRange& range, const OrderPlace* place,
                             Params& p) {
        return whereOf(o.sort, range, [&](const RangeCondition& c) {
            if (c.term == place->values.size())
                p.add(place->id);
            else
                p.add(std::optional<std::string>(place->values[c.term].text));
            return "$" + std::to_string(p.size());
        });
    }
    static std::string sortedBy(const PgOrder& o, const OrderRange& range) {
        std::string out;
        for (std::size_t t = range.sortFrom; t < o.sort.size(); ++t) {
            if (!out.empty()) out += ", ";
            out += o.sort[t] + (range.reversed ? " DESC" : "");
            if (o.nullable[t]) out += range.reversed ? " NULLS LAST" : " NULLS FIRST";
        }
        return out;
    }
    Params advisoryKey(RecordId id) const;
    // Makes the lock table, once, where the schema has none.
    void ensureLockTable();
    bool hasHistoryTable();
    // Makes the history table when the schema has none, outside any transaction where it can,
    // so that a change that makes it and another process's that makes it too never meet.
    void ensureHistory();

    std::string name_;
    std::shared_ptr<PostgresConnection> connection_;
    // The record this transaction holds, as its write or its lock read it (from that
    // column on), till read.
    struct Held {
        pqxx::result result;
        int from = 0;
    };
    std::optional<Held> held_;
    bool locksReady_ = false;              // the lock table is there
    bool locksMadeInTransaction_ = false;  // by the open transaction, which may roll back
    std::shared_ptr<std::atomic<std::uint64_t>> writes_;
    std::string table_;  // quoted, with its schema
    std::string schema_;
    std::string locks_;    // the lock table, quoted, with its schema
    std::string history_;  // the history table, quoted, with its schema
    bool historyReady_ = false;
    std::string relname_;
    std::string channelPayload_;
    std::int64_t oid_ = 0;
    std::string recordColumn_;
    std::string columnList_;
    std::string selectRecords_;  // the record column and every field, of every record
    std::vector<bool> notNull_;  // by field: whether the server refuses none in it
    std::map<std::string, PgOrder, NameLess> orders_;
};

PgTransaction::~PgTransaction() {
    if (table_) table_->endTransaction(number_, false);
}

void PgTransaction::commit() {
    if (PgTable* t = std::exchange(table_, nullptr)) t->endTransaction(number_, true);
}

void PgTable::readSchema() {
    Params p;
    p.add(std::optional<std::string>(name_));
    pqxx::result found =
        run("SELECT c.oid, n.nspname, c.relname FROM pg_class c JOIN pg_namespace n ON n.oid ="
            " c.relnamespace WHERE c.relkind IN ('r', 'p') AND n.nspname = current_schema() AND"
            " lower(c.relname) = lower($1) AND c.relname NOT IN ('quen_locks', 'quen_history')",
            p);
    if (found.empty()) fail("there is no table " + inQuotes(requested_) + " in " + label_);
    if (found.size() > 1)
        fail(label_ + " is ambiguous: the database holds " + std::to_string(found.size()) +
             " tables of that name in different letter cases");
    oid_ = found[0][0].as<std::int64_t>();
    schema_ = found[0][1].c_str();
    relname_ = found[0][2].c_str();
    table_ = quoted(schema_) + "." + quoted(relname_);
    locks_ = quoted(schema_) + "." + quoted(std::string(kLockTable));
    history_ = quoted(schema_) + "." + quoted(std::string(kHistoryTable));
    channelPayload_ = schema_ + "." + relname_;
    // What the connections planned may be of a table that was built anew since.
    connection_->tableIs(channelPayload_, oid_);
    recordColumn_ = quoted(std::string(kRecordColumn));
    writes_ = writeCounterFor(guarded("its database cannot be named",
                                      [&] {
                                          return connection_->withConnection(
                                              [](pqxx::connection_base& c) { return c.dbname(); });
                                      }) +
                              std::string("\n") + channelPayload_);
    // The notices carry the records written: the server's address goes into their name too.
    notices_ = TableNotices::of(guarded("its database cannot be named", [&] {
        return connection_->withConnection(
            [&](pqxx::connection_base& c) { return databaseOf(c) + "\n" + channelPayload_; });
    }));

    Params q;
    q.add(oid_);
    pqxx::result cols =
        run("SELECT a.attname, format_type(a.atttypid, a.atttypmod), coalesce((SELECT k.n FROM"
            " pg_index i, unnest(i.indkey) WITH ORDINALITY k(att, n) WHERE i.indrelid = a.attrelid"
            " AND i.indisprimary AND k.att = a.attnum), 0), a.attnotnull FROM pg_attribute a WHERE"
            " a.attrelid = $1"
            " AND a.attnum > 0 AND NOT a.attisdropped ORDER BY a.attnum",
            q);
    std::vector<std::pair<std::int64_t, std::size_t>> keyed;
    bool hasRecordColumn = false;
    for (const auto& c : cols) {
        std::string name = c[0].c_str();
        std::string declared = c[1].c_str();
        if (name == kRecordColumn) {
            hasRecordColumn = declared == "bigint";
            continue;
        }
        auto type = fromPostgresType(declared);
        if (!type)
            fail(label_ + ": the field " + inQuotes(name) + " is of the type " +
                 inQuotes(declared) + ", which is no Quen field type");
        if (auto n = c[2].as<std::int64_t>(); n > 0) keyed.emplace_back(n, fields_.size());
        fields_.push_back({std::move(name), *type});
        notNull_.push_back(c[3].as<bool>());
    }
    if (!hasRecordColumn)
        fail(label_ + " is not a Quen table: it has no record column " + inQuotes(kRecordColumn));
    if (fields_.empty()) fail(label_ + " is not a Quen table: it has no fields");
    std::sort(keyed.begin(), keyed.end());
    for (const auto& [n, field] : keyed) key_.push_back(field);
    for (const auto& f : fields_) {
        if (!columnList_.empty()) columnList_ += ", ";
        columnList_ += quoted(f.name);
    }
    selectRecords_ = "SELECT " + recordColumn_ + ", " + columnList_ + " FROM " + table_;
}

const StoreOrder& PgTable::order(std::string_view index) {
    if (auto it = orders_.find(index); it != orders_.end()) return it->second;
    PgOrder made;
    std::vector<std::size_t> columns;
    if (index.empty()) {
        columns = key_;
    } else {
        // A secondary index is named "<table>/<index>", as index names are the schema's.
        Params p;
        p.add(oid_);
        pqxx::result list =
            run("SELECT ci.relname, (SELECT array_agg(a.attname ORDER BY k.n) FROM unnest(i.indkey)"
                " WITH ORDINALITY k(att, n) JOIN pg_attribute a ON a.attrelid = i.indrelid AND"
                " a.attnum = k.att) FROM pg_index i JOIN pg_class ci ON ci.oid = i.indexrelid WHERE"
                " i.indrelid = $1 AND NOT i.indisprimary ORDER BY ci.relname",
                p);
        std::string prefix = relname_ + "/";
        for (const auto& row : list) {
            std::string name = row[0].c_str();
            if (name.rfind(prefix, 0) != 0 || !sameName(name.substr(prefix.size()), index))
                continue;
            made.index = name.substr(prefix.size());
            auto names = row[1].as_array();
            for (auto item = names.get_next(); item.first != pqxx::array_parser::juncture::done;
                 item = names.get_next()) {
                if (item.first != pqxx::array_parser::juncture::string_value) continue;
                // Ties go by the record column in any order: an index may end with it.
                if (item.second == kRecordColumn) break;
                auto it = std::find_if(fields_.begin(), fields_.end(),
                                       [&](const FieldInfo& f) { return f.name == item.second; });
                if (it == fields_.end())
                    fail(label_ + ": the index " + inQuotes(name) +
                         " orders by what is no field, which a cursor cannot follow");
                columns.push_back(static_cast<std::size_t>(it - fields_.begin()));
            }
            break;
        }
        if (made.index.empty()) fail(label_ + " has no index " + inQuotes(index));
    }
    for (std::size_t c : columns) {
        std::string term = quoted(fields_[c].name);
        if (fields_[c].type.kind == FieldKind::Alpha) term += " COLLATE \"C\"";
        made.by += term + (notNull_[c] ? ", " : " NULLS FIRST, ");
        made.sort.push_back(std::move(term));
        made.nullable.push_back(!notNull_[c]);
    }
    made.by += recordColumn_;
    made.sort.push_back(recordColumn_);
    made.nullable.push_back(false);
    made.columns = std::move(columns);
    return orders_.emplace(std::string(index), std::move(made)).first->second;
}

Params PgTable::advisoryKey(RecordId id) const {
    auto [table, record] = PostgresConnection::advisoryKey({oid_, id});
    Params p;
    p.add(std::int64_t{table});
    p.add(std::int64_t{record});
    return p;
}

void PgTable::ensureLockTable() {
    if (locksReady_) return;
    run("CREATE TABLE IF NOT EXISTS " + locks_ +
            " (tableid bigint NOT NULL, record bigint NOT NULL, owner text NOT NULL,"
            " holder text NOT NULL, PRIMARY KEY (tableid, record))",
        {});
    // Made in a transaction, it is there once that commits.
    if (connection_->inTransaction())
        locksMadeInTransaction_ = true;
    else
        locksReady_ = true;
}

std::optional<std::string> PgTable::lock(RecordId id) {
    // Held already through this connection, which is this owner's alone: by this table or
    // another opened under another spelling of its name.
    const PostgresConnection::LockKey key{oid_, id};
    if (connection_->holds(key)) return std::nullopt;
    std::string owner = processTag() + "/" + owner_.id;
    ensureLockTable();
    // The lock is held by the connection, not the transaction: it lasts until given back or
    // the connection ends, as a dead process's connection does. Taken, its row names who holds
    // it and the record is read for the edit (only then: a refused lock waits for nobody's
    // post); refused, the row tells who holds it. One statement, one trip to the server.
    Params p = advisoryKey(id);
    p.add(oid_);
    p.add(id);
    p.add(std::optional<std::string>(owner));
    p.add(std::optional<std::string>(*owner_.holder));
    connection_->took(key);
    pqxx::result r;
    try {
        r = exec(
            "WITH got AS (SELECT pg_try_advisory_lock($1::int, $2::int) AS ok), named AS ("
            "INSERT INTO " +
                locks_ +
                " (tableid, record, owner, holder) SELECT $3::bigint, $4::bigint, $5::text,"
                " $6::text FROM got WHERE ok"
                " ON CONFLICT (tableid, record) DO UPDATE SET owner = EXCLUDED.owner,"
                " holder = EXCLUDED.holder) SELECT got.ok, l.owner, l.holder, r.* FROM got LEFT"
                " JOIN " +
                locks_ +
                " l ON NOT got.ok AND l.tableid = $3::bigint AND l.record = $4::bigint LEFT JOIN "
                "(" +
                selectRecords_ + " WHERE " + recordColumn_ +
                " = $4::bigint AND (SELECT ok FROM got) FOR UPDATE) r ON true",
            p);
    } catch (const pqxx::failure& e) {
        // Whether the server took the lock before the statement failed is not known: the
        // connection holding it is closed rather than lent to another desktop.
        connection_->gaveBack(key, false);
        failed("the table cannot be read or written", e);
    }
    if (r.at(0).at(0).as<bool>()) {
        // The record as the lock found it, for the read that follows in the transaction.
        if (connection_->inTransaction() && !r[0][3].is_null()) held_ = Held{std::move(r), 3};
        return std::nullopt;
    }
    connection_->gaveBack(key);
    if (!r[0][1].is_null() && r[0][1].c_str() == owner) return std::nullopt;
    return locks::describe(r[0][2].is_null() ? std::string() : std::string(r[0][2].c_str()));
}

std::optional<std::string> PgTable::lockedElsewhere(RecordId id) {
    if (connection_->holds({oid_, id})) return std::nullopt;
    if (!locksReady_) {
        Params p;
        p.add(std::optional<std::string>(schema_));
        if (run("SELECT 1 FROM pg_tables WHERE schemaname = $1 AND tablename = 'quen_locks'", p)
                .empty())
            return std::nullopt;
        locksReady_ = true;
    }
    Params p;
    p.add(oid_);
    p.add(id);
    pqxx::result r =
        run("SELECT owner, holder FROM " + locks_ + " WHERE tableid = $1 AND record = $2", p);
    if (r.empty() || r[0][0].c_str() == processTag() + "/" + owner_.id) return std::nullopt;
    // A row whose lock nobody holds is left by a connection that has ended. Asked in one
    // statement, which gives the lock back at once if it took it.
    pqxx::result held =
        run("SELECT CASE WHEN pg_try_advisory_lock($1::int, $2::int) THEN NOT"
            " pg_advisory_unlock($1::int, $2::int) ELSE true END",
            advisoryKey(id));
    if (!held.at(0).at(0).as<bool>()) return std::nullopt;
    return locks::describe(r[0][1].c_str());
}

void PgTable::unlock(RecordId id) {
    // Nothing to give back when the lock was never taken, or went with a broken connection.
    const PostgresConnection::LockKey key{oid_, id};
    if (!connection_->holds(key)) return;
    Params p = advisoryKey(id);
    p.add(oid_);
    p.add(id);
    try {
        exec("WITH gone AS (DELETE FROM " + locks_ +
                 " WHERE tableid = $3::bigint AND record = $4::bigint) SELECT"
                 " pg_advisory_unlock($1::int, $2::int)",
             p);
    } catch (const pqxx::failure& e) {
        connection_->gaveBack(key, false);
        failed("the table cannot be read or written", e);
    }
    connection_->gaveBack(key);
}

bool PgTable::hasHistoryTable() {
    Params p;
    p.add(std::optional<std::string>(history_));
    return !run("SELECT to_regclass($1)", p)[0][0].is_null();
}

void PgTable::ensureHistory() {
    if (historyReady_) return;
    if (!hasHistoryTable()) {
        try {
            exec("CREATE TABLE IF NOT EXISTS " + history_ +
                     " (id bigserial PRIMARY KEY, table_name text NOT NULL, record_key text NOT"
                     " NULL, action text NOT NULL, person text NOT NULL, \"time\" text NOT NULL,"
                     " before text, after text)",
                 {});
            exec("CREATE INDEX IF NOT EXISTS " + quoted(std::string(kHistoryTable) + "_key") +
                     " ON " + history_ + " (table_name, record_key, id)",
                 {});
        } catch (const pqxx::failure& e) {
            // Another process may have made it at the same moment.
            if (connection_->inTransaction() || !hasHistoryTable())
                failed("its history table cannot be made", e);
        }
    }
    historyReady_ = true;
}

std::vector<HistoryRow> PgTable::readHistory(const std::optional<std::string>& key) {
    std::vector<HistoryRow> rows;
    if (!hasHistoryTable()) return rows;
    Params p;
    p.add(std::optional<std::string>(relname_));
    if (key) p.add(std::optional<std::string>(*key));
    pqxx::result r =
        run("SELECT id, table_name, record_key, action, person, \"time\", before,"
            " after FROM " +
                history_ + " WHERE table_name = $1" + (key ? " AND record_key = $2" : "") +
                " ORDER BY id",
            p);
    auto optional = [](const pqxx::field& f) {
        return f.is_null() ? std::nullopt : std::optional<std::string>(f.c_str());
    };
    for (const auto& row : r)
        rows.push_back({row[0].as<std::int64_t>(), row[1].c_str(), row[2].c_str(), row[3].c_str(),
                        row[4].c_str(), row[5].c_str(), optional(row[6]), optional(row[7])});
    return rows;
}

void PgTable::installHistoryTrigger() {
    ensureHistory();
    // Quen's own connections say so (quen.writer), and write their rows themselves, with the
    // person; every other writer's change is recorded by the trigger, under its database role.
    std::string function = quoted(schema_) + "." + quoted("quen_history_record");
    std::string time =
        "to_char(clock_timestamp() AT TIME ZONE 'UTC', "
        "'YYYY-MM-DD\"T\"HH24:MI:SS.MS\"Z\"')";
    run("CREATE OR REPLACE FUNCTION " + function +
            "() RETURNS trigger LANGUAGE plpgsql AS $body$\n"
            "DECLARE old_row jsonb; new_row jsonb; whole jsonb; k text;\n"
            "BEGIN\n"
            "  IF current_setting('quen.writer', true) = 'quen' THEN RETURN NULL; END IF;\n"
            "  IF TG_OP = 'DELETE' THEN whole := to_jsonb(OLD); ELSE whole := to_jsonb(NEW);"
            " END IF;\n"
            "  IF TG_OP <> 'INSERT' THEN old_row := to_jsonb(OLD) - '" +
            std::string(kRecordColumn) +
            "'; END IF;\n"
            "  IF TG_OP <> 'DELETE' THEN new_row := to_jsonb(NEW) - '" +
            std::string(kRecordColumn) +
            "'; END IF;\n"
            "  IF TG_NARGS = 0 THEN k := '#' || (whole ->> '" +
            std::string(kRecordColumn) +
            "');\n"
            "  ELSE k := (SELECT jsonb_agg(whole -> a.name ORDER BY a.n) FROM unnest(TG_ARGV)"
            " WITH ORDINALITY AS a(name, n))::text; END IF;\n"
            "  INSERT INTO " +
            history_ +
            " (table_name, record_key, action, person, \"time\", before, after) VALUES"
            " (TG_TABLE_NAME, k, 'outside', session_user, " +
            time +
            ", old_row::text, new_row::text);\n"
            "  RETURN NULL;\n"
            "END $body$",
        {});
    std::string keyNames;
    for (std::size_t k : key_) {
        if (!keyNames.empty()) keyNames += ", ";
        keyNames += guarded("a name cannot be quoted", [&] {
            return connection_->withConnection(
                [&](pqxx::connection_base& c) { return c.quote(fields_[k].name); });
        });
    }
    run("CREATE OR REPLACE TRIGGER " + quoted("quen_history") +
            " AFTER INSERT OR UPDATE OR DELETE"
            " ON " +
            table_ + " FOR EACH ROW EXECUTE FUNCTION " + function + "(" + keyNames + ")",
        {});
}

}  // namespace

std::size_t dropPostgresHistory(const DatabaseUrl& database, const std::string& time) {
    try {
        pqxx::connection conn(database.connectionString());
        pqxx::work tx(conn);
        if (tx.exec_params("SELECT to_regclass($1)", std::string(kHistoryTable))[0][0].is_null())
            return 0;
        auto r = tx.exec_params(
            "DELETE FROM " + conn.quote_name(std::string(kHistoryTable)) + " WHERE \"time\" < $1",
            time);
        tx.commit();
        return static_cast<std::size_t>(r.affected_rows());
    } catch (const pqxx::failure& e) {
        fail(peStoreFailed, "the history of " + database.redacted() +
                                " cannot be trimmed: " + firstLineOf(e.what()));
    }
}

void buildPostgresTable(const TableDefinition& table, const std::string& name,
                        const DatabaseUrl& database, const std::string& source) {
    auto fault = [&](const std::string& what) {
        fail(source + ": the table " + inQuotes(name) + " cannot be built in " +
             database.redacted() + ": " + what);
    };
    for (const auto& c : table.columns)
        if (sameName(c.name, kRecordColumn))
            fault("the column name " + inQuotes(c.name) + " is the record number's");
    try {
        pqxx::connection conn(database.connectionString());
        pqxx::work tx(conn);
        auto q = [&](const std::string& id) { return conn.quote_name(id); };
        auto names = [&](const std::vector<std::size_t>& cols, bool ordered) {
            std::string out;
            for (std::size_t c : cols) {
                if (!out.empty()) out += ", ";
                out += q(table.columns[c].name);
                if (ordered) out += " NULLS FIRST";
            }
            return out;
        };
        for (const auto& old :
             tx.exec_params("SELECT c.relname FROM pg_class c JOIN pg_namespace n ON n.oid ="
                            " c.relnamespace WHERE n.nspname = current_schema() AND c.relkind IN"
                            " ('r', 'p') AND lower(c.relname) = lower($1)",
                            name))
            tx.exec("DROP TABLE " + q(old[0].c_str()));
        std::string create = "CREATE TABLE " + q(name) + " (" + q(std::string(kRecordColumn)) +
                             " bigserial NOT NULL UNIQUE";
        for (std::size_t i = 0; i < table.columns.size(); ++i) {
            create += ", " + q(table.columns[i].name) + " " + postgresType(table.columns[i].type);
            if (std::find(table.key.begin(), table.key.end(), i) != table.key.end())
                create += " NOT NULL";
        }
        if (!table.key.empty()) create += ", PRIMARY KEY (" + names(table.key, false) + ")";
        create += ")";
        tx.exec(create);
        // Ties sort by the record column, which a unique index never has: the index holds it
        // too, so that a cursor finds the next of equal records in the index alone.
        for (const auto& index : table.indexes)
            tx.exec(std::string(index.unique ? "CREATE UNIQUE INDEX " : "CREATE INDEX ") +
                    q(name + "/" + index.name) + " ON " + q(name) + " (" +
                    names(index.columns, true) +
                    (index.unique ? "" : ", " + q(std::string(kRecordColumn))) + ")");
        std::string params;
        std::vector<std::size_t> all(table.columns.size());
        for (std::size_t i = 0; i < all.size(); ++i) {
            all[i] = i;
            params += (i ? ", $" : "$") + std::to_string(i + 1);
        }
        std::string insert =
            "INSERT INTO " + q(name) + " (" + names(all, false) + ") VALUES (" + params + ")";
        for (std::size_t r = 0; r < table.rows.size(); ++r) {
            Params p;
            for (std::size_t c = 0; c < all.size(); ++c)
                p.add(toPostgresText(table.columns[c].type, table.rows[r][c]));
            auto values = p.pointers();
            try {
                pqxx::subtransaction row(tx, "row");
                row.exec_params(insert, pqxx::prepare::make_dynamic_params(values));
                row.commit();
            } catch (const pqxx::integrity_constraint_violation& e) {
                fail(source + ": row " + std::to_string(r + 1) +
                     ": it breaks the key or a unique index (" + firstLineOf(e.what()) + ")");
            }
        }
        tx.commit();
    } catch (const pqxx::failure& e) {
        fault(firstLineOf(e.what()));
    }
}

std::vector<std::string> postgresTableNames(const DatabaseUrl& database) {
    try {
        pqxx::connection conn(database.connectionString());
        pqxx::read_transaction tx(conn);
        std::vector<std::string> names;
        // Ours are those with the record column; the lock table is the store's own.
        for (const auto& row : tx.exec_params(
                 "SELECT c.relname FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace"
                 " WHERE c.relkind IN ('r', 'p') AND n.nspname = current_schema() AND c.relname"
                 " <> $1 AND EXISTS (SELECT 1 FROM pg_attribute a WHERE a.attrelid = c.oid AND"
                 " a.attname = $2 AND NOT a.attisdropped) ORDER BY c.relname",
                 std::string(kLockTable), std::string(kRecordColumn)))
            names.push_back(row[0].c_str());
        return names;
    } catch (const pqxx::failure& e) {
        fail("the tables of " + database.redacted() +
             " cannot be listed: " + firstLineOf(e.what()));
    }
}

std::string postgresProblem(const DatabaseUrl& database) {
    // A server that does not answer at all is given this long to connect.
    const bool bounded = database.parameter("connect_timeout").has_value();
    try {
        pqxx::connection probe(database.connectionString() + (bounded ? "" : " connect_timeout=3"));
        pqxx::nontransaction look(probe);
        look.exec("SELECT 1");
        return "";
    } catch (const std::exception& e) {
        return database.redacted() + " cannot be reached: " + DatabaseUrl::redact(e.what());
    }
}

std::shared_ptr<StoredTable> openPostgresTable(const TablePath& path, std::string requested,
                                               const LockOwner& owner,
                                               PostgresConnections* connections) {
    std::string database = path.database->connectionString();
    auto connection = connections ? connections->to(database, owner.id())
                                  : std::make_shared<PostgresConnection>(database);
    return std::make_shared<PgTable>(path, std::move(requested), owner, std::move(connection));
}

}  // namespace quen
