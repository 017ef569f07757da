#pragma once
// A table cursor: a position in one table, in the order of its primary key (or, opened on a
// named secondary index, in that index's order), with field access, locate, scan and edits.
//
// The cursor reads the table's schema when it opens and only ever puts quoted schema names
// into SQL; values are always bound. Field names are matched without regard to letter case.
// Changes made through other cursors of this process are seen at the next move or field read,
// changes by other processes at the next move (a move reads the whole record); when
// another cursor deleted the current record, the cursor stands on the record that took its
// place: the next after where it stood in the order, else the new last one. The cursor keeps
// no list of the table's records: each move asks the store for the records beside the
// current one by the order's fields, so that a move costs the same at any table size.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/core/Forward.h"
#include "host/core/Value.h"
#include "host/tables/FieldType.h"
#include "host/tables/RecordMerge.h"
#include "host/tables/TableContext.h"
#include "host/tables/TableName.h"
#include "host/tables/TableStore.h"

namespace quen {

class TCursor {
  public:
    TCursor();
    ~TCursor();  // discards unposted changes
    TCursor(TCursor&&) noexcept;
    TCursor& operator=(TCursor&&) noexcept;
    TCursor(const TCursor&) = delete;
    TCursor& operator=(const TCursor&) = delete;

    // Opens a table by aliased name (see TableName.h) and stands on its first record. With
    // an index name, the order is that secondary index's. Fails on a missing table or index,
    // a file that is not a readable table, or an unknown field type.
    void open(const TableContext& context, std::string_view table, std::string_view index = {});
    // As open(), but runs inside on the open cursor before it stands on its first record, under
    // the same round of the file's locks: an open and the look-up that follows it take them
    // once, and a look-up that finds its record spares reading the first. The cursor stands on
    // the first record afterwards only when inside left it on none.
    void open(const TableContext& context, std::string_view table, std::string_view index,
              const std::function<void()>& inside);
    // Posts unposted changes and closes; fails (closed all the same) when they violate a key.
    void close();
    bool isOpen() const { return table_ != nullptr; }
    // The table's name as it was asked for, and the index, for messages.
    const std::string& tableName() const;
    const std::string& indexName() const { return index_; }

    const std::vector<FieldInfo>& fields() const;
    bool hasField(std::string_view name) const;
    const FieldInfo& fieldInfo(std::string_view name) const;  // fails on an unknown field

    // Moves. A move posts unposted changes first and fails when that violates a key.
    bool first();  // false on an empty table
    bool next();   // false, and atEnd(), past the last record
    bool prior();  // false on the first record
    bool last();
    // Moves delta records on (back, when negative), or as far as there are; false, not moved,
    // when there is none that way or no current record.
    bool skip(long delta);
    bool atEnd() const { return atEnd_; }
    bool hasRecord() const { return onRecord_ || inserting_; }
    // Moves to the record at a 0-based position in the cursor's order; false if none there.
    // Positions are counted when asked (the records before, read in the store's index), so
    // a move by key (next, prior, skip, locate) costs the same at any table size and these
    // do not.
    bool moveTo(std::size_t position);
    std::size_t position();  // 0-based, in the cursor's order; fails without a record
    std::size_t recordCount();
    // Grows with every call of moveTo(position), position() and recordCount(), known or
    // counted: what a person does and what is drawn must never ask for them, and a check can
    // tell that it did not.
    std::uint64_t countsAsked() const { return countsAsked_; }
    // Moves to the first record, in the cursor's order, whose field equals value (the value
    // converted to the field's type; a blank finds blank fields). False, not moved, if none.
    bool locate(std::string_view field, const Value& value);
    // Calls visit on every record once, in order, standing on it.
    void scan(const std::function<void()>& visit);

    // Reads up to limit records beside the current one in the cursor's order, the nearest
    // first, each whole in field order with its place: after it or before it. Moves nothing:
    // the current record and its unposted changes stay. None without a current record.
    std::vector<StoredRecord> recordsBeside(bool after, std::size_t limit);
    // Moves to a record read with its place, by its id alone: false, not moved, when it is
    // gone. A record whose fields changed since is still the record moved to.
    bool moveTo(const OrderPlace& place);
    // Reads the named fields of up to limit records from the first, in the cursor's order, in
    // one statement, moving nothing. Fails on an unknown field.
    std::vector<std::vector<Value>> readFields(const std::vector<std::string>& names,
                                               std::size_t limit);

    // Watching the table. changes() grows whenever the cursor saw the table change: its own
    // posts and deletes, other cursors' and processes' changes at its next move or read.
    // mayHaveChanged() tells whether it would see one now: a write by this process to the
    // file is known without reading it; with askFile the file's change counter is asked too
    // (one statement), for other processes' writes.
    std::uint64_t changes() const { return changes_; }
    // Catches up now with the table's changes that the next move would see.
    void catchUp();
    // Grows whenever the cursor comes to stand on another record, or on none.
    std::uint64_t moves() const { return moves_; }
    bool mayHaveChanged(bool askFile);
    // Whether the store says others than this process wrote to the table since the cursor
    // last read it (one statement at most).
    bool changedOutside();
    // Catches up with what this process committed to the table since, as its notices tell it
    // (TableNotices), reading nothing; told gets those changes, oldest first. False, nothing
    // done, when the notices cannot tell it: some are no longer kept, or the current record
    // went or moved in the cursor's order, so that a read must.
    bool catchUpTold(std::vector<TableChange>& told);
    // Whether a change leaves every record where it stood in the cursor's order.
    bool keepsPlaces(const TableChange& change) const;
    // Gives a told change that another process made its record as it now stands: as another
    // run time of the process read it after the change, else read now (and kept for the
    // others). False when the record is gone.
    bool readTold(TableChange& change);
    // The current record's id; 0 without one.
    RecordId recordId() const { return onRecord_ && !inserting_ ? id_ : 0; }

    // The current record's field (with its unposted change, if any). Fails on an unknown
    // field or when there is no current record.
    Value field(std::string_view name);
    // As field(), but false instead of failing.
    bool fieldValue(std::string_view name, Value& out);

    // Edits: allowed only in edit mode.
    void edit();
    void endEdit();  // posts unposted changes first; fails, still in edit mode, on violation
    bool isEdit() const { return edit_; }
    // Sets a field of the current record, unposted; fails on an unknown field or a value the
    // field cannot hold.
    void setField(std::string_view name, const Value& value);
    bool isModified() const;
    // Locks the record for the context's owner and marks it, read again now, as what the
    // coming changes begin from, for a caller that holds changes of its own before it sets
    // them (a table frame's typing); setField does it too. A post fails if the record no
    // longer holds it. False, nothing begun, when another owner holds the record's lock:
    // lockConflict() says who. The lock ends when the changes are posted or cancelled, the
    // cursor leaves the record or closes. A record deleted elsewhere meanwhile is found gone
    // as a catch-up finds it: the cursor stands on the one that took its place, changesLost()
    // holds, and the post fails.
    [[nodiscard]] bool beginChanges();
    // As beginChanges(), but the changes begin from from, the record as it was read earlier
    // (the stored record a merge was made against): the post fails, with a new conflict, when
    // the record no longer holds it.
    [[nodiscard]] bool beginChangesFrom(const std::vector<Value>& from);
    const std::string& lockConflict() const { return lockConflict_; }
    // Why the current record may not be changed now, when another owner holds its lock.
    std::optional<std::string> lockedElsewhere();
    // Writes the unposted changes, and gives the record's lock back. False on a key violation
    // (two records with one key, or a blank key field): the changes stay unposted and
    // keyViolation() says what is wrong. A store that fails (a Failure under a store fault's
    // code) or a lock another owner took meanwhile (peRecordLocked) leaves them unposted too.
    // Fails when the record was deleted or changed by another user since its changes began:
    // nothing is written, the changes are forgotten and the cursor shows the record as it now
    // stands; for a record changed (not deleted), conflict() keeps the versions to merge, and
    // for a record deleted, deletedElsewhere() the values the post would have written.
    [[nodiscard]] bool post();
    const std::string& keyViolation() const { return keyViolation_; }
    void cancelRecord();  // forgets the unposted changes, and an inserted record
    // Starts a new, blank record that post() adds to the table.
    void insertRecord();
    // Deletes the current record from the table; the cursor then stands on the record that
    // took its place (or the new last one), or on none when the table is empty. Fails, as
    // post() does, when the record changed elsewhere since the cursor came to it (or began
    // changes on it, or posted it) or the record is gone, and when another owner holds its
    // lock. A refused delete of a record changed elsewhere stands on it as it now is, and
    // conflict() holds both versions: deleting again deletes the record as it now stands.
    void deleteRecord();
    // Why the last post or delete was refused, when the record changed elsewhere and is still
    // there: the versions of the record to merge. None after any other outcome.
    const std::optional<RecordConflict>& conflict() const { return conflict_; }
    // Why the last post was refused, when the record its changes began on was deleted
    // elsewhere: the whole record as the post would have written it (the values the changes
    // began from, with the changes), so that the caller can offer them as a new record. None
    // after any other outcome.
    const std::optional<std::vector<Value>>& deletedElsewhere() const { return deletedElsewhere_; }
    // Whether the record that changes were begun on went since (a catch-up found it gone, and
    // the cursor stands on the record that took its place): the next post fails, as above.
    bool changesLost() const { return changesLost_.has_value(); }

    // The current record's history (History.h), oldest first, with what changed it outside
    // Quen between its rows and since the last; none without a current record.
    std::vector<HistoryRow> history();
    // The same of the record a historyKey() names, there or gone, moving nothing; of every
    // record of the table, in the order written, without a key.
    std::vector<HistoryRow> historyOf(const std::optional<std::string>& key);
    // The historyKey() of a key as a person types it (historyKeyOfText, History.h).
    std::string historyKeyOfText(std::string_view text) const;
    // Moves to the record a historyKey() names; false, not moved, when none has that key now.
    bool locateKey(const std::string& key);
    // Puts the record of a history row back as it was before the row's change: the fields the
    // change changed take their values before it again on the record of the row's key (the
    // others stay as they now stand), or, when none has that key now, the record comes back
    // whole.
    // A change of its own, posted at once and in the history as a restore. Fails, changing
    // nothing, on a row of an insert (no record stood before it), a record another owner is
    // editing, a key another record took since, and where the post fails.
    void restore(const HistoryRow& row);
    // Makes changes that other programs write to the table leave history rows too, where its
    // store can (a trigger); fails where it cannot, saying how they show instead.
    void installHistoryTrigger();

    // Binds to the same table and current record as other (sharing its connection), in other's
    // order, not in edit mode.
    void attach(const TCursor& other);

  private:
    StoredTable& table() const;  // fails when closed
    std::size_t columnIndex(std::string_view name) const;
    void requireEdit(const char* what) const;
    StoreStamp check();  // the table's stamp now
    void refresh();      // catches up with changes to the table (one read transaction)
    // Opens the notices of the table and, for a context that wants to be told, watches them.
    void watch(const void* origin, TableNotices::Wake wake);
    // Commits the write and tells the table's notices of the change.
    void commitTold(StoreTransaction& write, TableChange change);
    bool loadRow(RecordId id);  // reads into the cursor, with its place; false if none such
    // Fails, showing the record as it now stands and forgetting the unposted changes, unless
    // the current record still holds expected. A record that is still there is kept in
    // conflict() with expected and, posting, the changes.
    void requireUnchanged(const std::vector<Value>& expected, bool posting);
    void standOnRead(StoredRecord record);  // a record just read whole
    void stoodOn(RecordId id);              // the row just read is the current record
    void standOnNone();                     // an empty table: no current record
    bool standAtEnd(bool first);            // first() or last()
    // Stands on the record that took the place of the one that went: the next after its
    // place, else the last before it, else none.
    void standBeside();
    void postBeforeMove();
    void releaseLock();  // gives back the lock this cursor took, if any
    std::string lockedMessage(const std::string& holder) const;  // the record is, by holder
    void forgetChanges();  // the unposted changes and the record they began from
    std::vector<Value> withChanges(std::vector<Value> record) const;  // the unposted ones on it
    // Writes the history row of a change just written, inside its transaction: the record
    // before (none for an insert) and after (none for a delete). Fails under a store fault's
    // code when the row cannot be written, so that the change goes with it.
    void recordHistory(HistoryAction action, const std::vector<Value>* before,
                       const std::vector<Value>* after, RecordId id);
    // The record a historyKey() names now, read in the key's order, moving nothing; false when
    // there is none.
    bool findKey(const std::string& key, StoredRecord& found);
    bool keepsOrder() const;  // whether posting the unposted changes leaves the record's place

    std::shared_ptr<StoredTable> table_;
    const StoreOrder* order_ = nullptr;  // the table's, while it is open
    std::string index_;
    bool edit_ = false;
    bool onRecord_ = false;
    bool inserting_ = false;
    bool atEnd_ = true;
    RecordId id_ = 0;
    std::vector<Value> row_;                        // current record, in column order
    std::vector<std::optional<Value>> pending_;     // unposted changes, in column order
    std::optional<std::vector<Value>> editedFrom_;  // the record as read when changes began
    // The record went while changes were begun on it: the values they began from, with the
    // changes made before it went. The post fails.
    std::optional<std::vector<Value>> changesLost_;
    std::optional<std::vector<Value>> deletedElsewhere_;
    // The record as the cursor came to stand on it, began changes on it or posted it: what a
    // delete checks the record against. Catching up with others' changes leaves it.
    std::vector<Value> arrivedAs_;
    std::optional<RecordConflict> conflict_;
    // Where the current record stands in the order, or the last one did (while a new record
    // is being inserted, or after the current one went).
    OrderPlace place_;
    std::optional<std::size_t> position_;  // of the current record, while known
    std::optional<std::size_t> count_;     // of the records, while known
    StoreStamp seen_;
    std::uint64_t changes_ = 0;
    std::uint64_t moves_ = 0;
    std::uint64_t countsAsked_ = 0;
    std::string keyViolation_;
    std::optional<RecordId> locked_;  // the record this cursor holds the lock of
    HistoryOptions history_;          // the context's, from the open
    bool restoring_ = false;          // the change now written is a restore
    std::string lockConflict_;
    std::shared_ptr<TableNotices> notices_;  // the table's, while it is open
    std::unique_ptr<TableNotices::Watch> watch_;
    const void* origin_ = nullptr;  // the context opened through, which its own writes tell
    TableNotices::Wake wake_;
    std::uint64_t noticed_ = 0;  // the notices' version caught up with
};

// The tables one run time keeps open for its cursors, so that opening a cursor does not open
// its table again: each table's connection, schema, orders and prepared statements. A table is
// used again while the store says it still holds (for a file: the same file, not moved,
// replaced or deleted since it was opened, with the same schema); changes to the data need no
// check here, as every cursor reads them through the connection as ever. The tables of one
// database share one connection to it, so that a server's connections bound the desktops it
// serves, not their tables.
class TableCache {
  public:
    TableCache();
    ~TableCache();
    TableCache(const TableCache&) = delete;
    TableCache& operator=(const TableCache&) = delete;

  private:
    friend class TCursor;
    // The table kept for the file under that spelling, or null; the caller checks that it
    // still holds, inside its read transaction.
    std::shared_ptr<StoredTable> find(const TablePath& path, std::string_view spec);
    void keep(const TablePath& path, std::string_view spec, std::shared_ptr<StoredTable> table);
    void drop(const TablePath& path, std::string_view spec);
    static std::string key(const TablePath& path, std::string_view spec);
    std::map<std::string, std::shared_ptr<StoredTable>> tables_;
    FolderListings folders_;
    StoreConnections connections_;
};

}  // namespace quen
