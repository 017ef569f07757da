#pragma once
// What a table cursor asks of the store that keeps a table: its schema, its records in an
// order, reads, writes, transactions, record locks and whether it changed. A store names
// each record by an id of its own; the cursor keeps positions, edits and their checks.
// One object serves the cursors of one table that share a connection.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/core/Value.h"
#include "host/tables/FieldType.h"
#include "host/tables/History.h"
#include "host/tables/RecordLocks.h"
#include "host/tables/TableName.h"
#include "host/tables/TableNotices.h"

namespace quen {

struct TableDefinition;

struct FieldInfo {
    std::string name;  // as the schema spells it
    FieldType type;
};

// An order a cursor can follow: a secondary index's, the primary key's, or the records' own;
// ties always in the order the records were added.
struct StoreOrder {
    std::string index;                 // the index as the schema names it; "" for the key's
    std::vector<std::size_t> columns;  // the fields it orders by
};

// A value as the store holds it, so that the store compares it as it orders its records: a
// blank text may be held as none or as the empty text, and only the store knows which.
struct StoredValue {
    enum class Kind : std::uint8_t { Null, Integer, Real, Text, Blob };
    Kind kind = Kind::Null;
    std::int64_t integer = 0;
    double real = 0;
    std::string text;  // a text's or a blob's bytes
};

// Where a record stands in an order: the values of the order's fields, as held, then its id,
// which breaks ties. A place outlives its record: the records beside it can still be found.
struct OrderPlace {
    std::vector<StoredValue> values;
    RecordId id = 0;
};

// A record read whole, in field order, with its place in the order it was read in.
struct StoredRecord {
    OrderPlace place;
    std::vector<Value> row;
};

// Whether a table changed: what this process wrote to it (known without asking the store)
// and what the store says others wrote.
struct StoreStamp {
    std::int64_t outside = -1;
    std::uint64_t local = 0;
    friend bool operator==(const StoreStamp&, const StoreStamp&) = default;
};

// A write the table's keys refuse: a repeated key or unique value, or a blank key field.
struct KeyViolation {
    bool blank = false;
    std::string fields;  // the fields concerned, "Name, Colour"; "" when the store cannot say
};

// A transaction while it lives: reads in a read one see one state of the table, and a
// write one holds what it read until it commits. Unless commit() ran, its end rolls back.
// One begun inside another joins it and commits nothing.
class StoreTransaction {
  public:
    virtual ~StoreTransaction() = default;
    virtual void commit() = 0;
};

class StoredTable {
  public:
    virtual ~StoredTable() = default;
    StoredTable(const StoredTable&) = delete;
    StoredTable& operator=(const StoredTable&) = delete;

    const std::string& requested() const { return requested_; }  // the name as asked for
    const std::string& label() const { return label_; }          // the table, for messages
    const std::vector<FieldInfo>& fields() const { return fields_; }
    const std::vector<std::size_t>& key() const { return key_; }  // none without a key
    const locks::Owner& owner() const { return owner_; }
    // What this process commits to the table, told to every connection of the process to it
    // (TableNotices); known once the schema was read.
    const std::shared_ptr<TableNotices>& notices() const { return notices_; }

    // Reads the table's fields, key and the like, inside the caller's read transaction, once
    // after the table opened; fails on what is not a table of ours.
    virtual void readSchema() = 0;

    virtual std::unique_ptr<StoreTransaction> read() = 0;
    virtual std::unique_ptr<StoreTransaction> write() = 0;

    virtual StoreStamp stamp() = 0;
    virtual std::uint64_t localWrites() const = 0;
    // Asks the store what others wrote (one statement at most).
    virtual std::int64_t outsideVersion() = 0;
    // Whether what was read of the table (its schema) still holds for the name's path.
    virtual bool current(const TablePath& path) = 0;

    // The named index's order, or the key's for none; fails when there is no such index.
    virtual const StoreOrder& order(std::string_view index) = 0;
    virtual std::size_t recordCount() = 0;
    // The record with its place in the order; false when there is no such record.
    virtual bool readRecord(const StoreOrder& order, RecordId id, StoredRecord& record) = 0;
    // Up to limit records beside the place in the order, the nearest first: after it or
    // before it. Without a place, from the order's first record (after) or its last (before).
    virtual std::vector<StoredRecord> beside(const StoreOrder& order, const OrderPlace* place,
                                             bool after, std::size_t limit) = 0;
    // How many records come before the place in the order.
    virtual std::size_t countBefore(const StoreOrder& order, const OrderPlace& place) = 0;
    // The record at a 0-based position in the order, if there is one.
    virtual std::optional<StoredRecord> atPosition(const StoreOrder& order,
                                                   std::size_t position) = 0;
    // The first record in the order whose field holds value (already of the field's type; a
    // blank finds blanks).
    virtual std::optional<StoredRecord> locate(const StoreOrder& order, std::size_t field,
                                               const Value& value) = 0;
    // The fields' values of up to limit records from the first, in the order.
    virtual std::vector<std::vector<Value>> readFields(const StoreOrder& order,
                                                       const std::vector<std::size_t>& fields,
                                                       std::size_t limit) = 0;

    // Writes values (already of their fields' types) into the record's fields.
    virtual std::optional<KeyViolation> update(RecordId id, const std::vector<std::size_t>& fields,
                                               const std::vector<Value>& values) = 0;
    // Adds a record of every field; its id comes back in id.
    virtual std::optional<KeyViolation> insert(const std::vector<Value>& row, RecordId& id) = 0;
    virtual void remove(RecordId id) = 0;

    // Record locks, for the owner: take one inside the caller's write transaction (nothing
    // when taken or held already, else who holds it); who else holds one; give one back.
    virtual std::optional<std::string> lock(RecordId id) = 0;
    // Whether a lock the owner took is held still: one held through a connection goes with it.
    virtual bool stillHeld(RecordId id) = 0;
    virtual std::optional<std::string> lockedElsewhere(RecordId id) = 0;
    virtual void unlock(RecordId id) = 0;

    // The table's history (History.h), kept in kHistoryTable beside it. Writes one row, the
    // table's own name filled in, inside the caller's write transaction, the history table made
    // at the first; fails under peStoreFailed when it cannot, so that the change goes too.
    virtual void writeHistory(HistoryRow row) = 0;
    // The table's rows, of one record's historyKey() or of all, oldest first.
    virtual std::vector<HistoryRow> readHistory(const std::optional<std::string>& key) = 0;
    // Makes changes that other programs write to the table leave history rows too, where the
    // store can; fails where it cannot, saying how such changes show instead.
    virtual void installHistoryTrigger() = 0;

  protected:
    StoredTable(std::string requested, std::string label, const LockOwner& owner)
        : requested_(std::move(requested)), label_(std::move(label)), owner_(owner) {}

    std::string requested_;
    std::string label_;
    std::vector<FieldInfo> fields_;
    std::vector<std::size_t> key_;
    locks::Owner owner_;
    std::shared_ptr<TableNotices> notices_;
};

// The connections that the tables one run time opens share, each store keeping its own: a
// database's, one per owner, stays open while any table opened there uses it.
class StoreConnections {
  public:
    StoreConnections();
    ~StoreConnections();
    StoreConnections(const StoreConnections&) = delete;
    StoreConnections& operator=(const StoreConnections&) = delete;

  private:
    friend std::shared_ptr<StoredTable> openStoredTable(const TablePath&, std::string,
                                                        const LockOwner&, StoreConnections*);
    struct Kept;
    std::unique_ptr<Kept> kept_;
};

// Opens the table the path names, in the store that keeps it; its schema is still to read.
// A table of a database goes through the owner's connection to it among connections, where
// given, shared with the other tables opened there.
std::shared_ptr<StoredTable> openStoredTable(const TablePath& path, std::string requested,
                                             const LockOwner& owner,
                                             StoreConnections* connections = nullptr);

// The names of the tables the target keeps, as the store spells them, sorted: a folder's
// table files, or a database's tables of ours. Fails naming the target and why when its
// store cannot be read.
std::vector<std::string> storedTableNames(const AliasTarget& target);

// Drops the history rows older than time (historyTime()) of every table the target holds;
// returns how many went.
std::size_t dropStoredHistory(const AliasTarget& target, const std::string& time);

// "" when the store the target names can be reached now, else why not, naming a database only
// as redacted. It waits for a database server a few seconds at most.
std::string storeProblem(const AliasTarget& target);

// Makes the table name from the definition in the store the target names, replacing an
// older one; source names the definition in messages. A failed build leaves nothing half made.
void buildStoredTable(const TableDefinition& table, const std::string& name,
                      const AliasTarget& target, const std::string& source);

}  // namespace quen
