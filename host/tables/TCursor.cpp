/*
 * Walks the records of a stored table in the order of an index and edits the one it stands on. A
 * move first posts what was typed, then reads under one transaction, where refresh compares the
 * store's stamp with seen_ before the new record is read. Typed values wait in pending_ over row_;
 * the first one locks the record and keeps in editedFrom_ what it began from, and post writes them
 * only if the stored record still equals that. A cursor must be open for nearly all of this, and
 * in edit mode to change, insert or delete.
 */
#include "host/tables/TCursor.h"

#include <algorithm>
#include <utility>

#include "host/core/Constants.h"
#include "host/core/Failure.h"
#include "host/core/Name.h"
#include "host/core/Quoted.h"
#include "host/tables/TableName.h"

namespace quen {

TableCache::TableCache() = default;
TableCache::~TableCache() = default;

// Gives back a kept table without asking whether it still matches the file; open asks that, under
// its read transaction.
std::shared_ptr<StoredTable> TableCache::find(const TablePath& path, std::string_view spec) {
    auto it = tables_.find(key(path, spec));
    return it == tables_.end() ? nullptr : it->second;
}

void TableCache::drop(const TablePath& path, std::string_view spec) {
    tables_.erase(key(path, spec));
}

void TableCache::keep(const TablePath& path, std::string_view spec,
                      std::shared_ptr<StoredTable> table) {
    tables_[key(path, spec)] = std::move(table);
}

// The spec goes in as spelled, so one table opened under two spellings has two entries. The
// connection string keeps tables of different databases apart.
std::string TableCache::key(const TablePath& path, std::string_view spec) {
    std::string database = path.database ? path.database->connectionString() : std::string();
    return path.file.string() + '\n' + database + '\n' + std::string(spec);
}

TCursor::TCursor() = default;
// Gives back the lock but posts nothing: unposted changes are dropped here, while close tries to
// post them. A cursor that was moved from has no table any more, so releaseLock returns at once.
TCursor::~TCursor() {
    releaseLock();
}
TCursor::TCursor(TCursor&&) noexcept = default;
TCursor& TCursor::operator=(TCursor&&) noexcept = default;

StoredTable& TCursor::table() const {
    if (!table_) fail("the table cursor is not open");
    return *table_;
}

const std::string& TCursor::tableName() const {
    return table().requested();
}

const std::vector<FieldInfo>& TCursor::fields() const {
    return table().fields();
}

std::size_t TCursor::columnIndex(std::string_view name) const {
    const StoredTable& t = table();
    for (std::size_t i = 0; i < t.fields().size(); ++i)
        if (sameName(t.fields()[i].name, name)) return i;
    fail(t.label() + " has no field " + inQuotes(name));
}

// Answers false on a closed cursor, where columnIndex would fail.
bool TCursor::hasField(std::string_view name) const {
    if (!table_) return false;
    for (const auto& f : table_->fields())
        if (sameName(f.name, name)) return true;
    return false;
}

const FieldInfo& TCursor::fieldInfo(std::string_view name) const {
    return table().fields()[columnIndex(name)];
}

void TCursor::open(const TableContext& context, std::string_view tableSpec,
                   std::string_view index) {
    open(context, tableSpec, index, [] {});
}

void TCursor::open(const TableContext& context, std::string_view tableSpec, std::string_view index,
                   const std::function<void()>& inside) {
    // close throws when unposted changes could not be saved, and then nothing new is opened; the
    // cursor is left closed.
    if (isOpen()) close();
    TableCache* cache = context.tableCache();
    TablePath path = resolveTable(context, tableSpec, cache ? &cache->folders_ : nullptr);
    // Whether a kept table still holds is asked under the same transaction as the order and
    // the first record are read.
    std::shared_ptr<StoredTable> t = cache ? cache->find(path, tableSpec) : nullptr;
    std::unique_ptr<StoreTransaction> read;
    if (t) {
        read = t->read();
        if (!t->current(path)) {
            // The transaction was begun on the stale table, so it ends before that table is let
            // go.
            read.reset();
            cache->drop(path, tableSpec);
            t.reset();
        }
    }
    if (!t) {
        t = openStoredTable(path, std::string(tableSpec), context.lockOwner(),
                            cache ? &cache->connections_ : nullptr);
        read = t->read();
        // The table is cached only after its schema was read, so a failed read leaves no half-read
        // table for the next open.
        t->readSchema();
        if (cache) cache->keep(path, tableSpec, t);
    }
    // An index the table cannot give fails here, while the cursor's own members are still
    // untouched.
    const StoreOrder& order = t->order(index);

    // Commit to the new table only now that everything has been read.
    table_ = std::move(t);
    history_ = context.historyOptions();
    // Points to an order obtained from the table, so it is good only while table_ is held; close
    // clears both.
    order_ = &order;
    index_ = order.index;
    edit_ = false;
    inserting_ = false;
    onRecord_ = false;
    atEnd_ = true;
    place_ = {};
    position_.reset();
    count_.reset();
    forgetChanges();
    row_.clear();
    keyViolation_.clear();
    watch(&context, context.tablesChanged());
    seen_ = check();
    ++changes_;

    // Runs with the cursor open but on no record, still within the read transaction. If it leaves
    // the cursor on a record, that one stays and the first is not read.
    inside();
    if (hasRecord()) return;
    auto first = table_->beside(*order_, nullptr, true, 1);
    if (!first.empty()) {
        standOnRead(std::move(first.front()));
        // Set after standOnRead, which clears the position. The first record is known to be at 0
        // without a count.
        position_ = 0;
    }
}

// Closes in any case and reports a loss last: a post refused by the key (false) and one that threw
// both end as text in lost, and the failure is raised only once the members are reset. A new
// record nobody typed into is dropped silently.
void TCursor::close() {
    if (!table_) return;
    std::string lost;
    try {
        if (isModified() && !post()) lost = keyViolation_;
    } catch (const Failure& f) {
        lost = f.what();
    }
    std::string label = table_->label();
    // Must come before table_ is reset, since releaseLock does nothing without a table.
    releaseLock();
    watch_.reset();
    notices_.reset();
    table_.reset();
    order_ = nullptr;
    place_ = {};
    position_.reset();
    count_.reset();
    row_.clear();
    pending_.clear();
    index_.clear();
    edit_ = inserting_ = onRecord_ = false;
    atEnd_ = true;
    if (!lost.empty()) fail(label + " was closed and its unposted changes were lost: " + lost);
}

// Replaces row_ and place_ only when the record is found, so on false the old place still serves
// standBeside. It leaves arrivedAs_ and the pending changes alone.
bool TCursor::loadRow(RecordId id) {
    StoredRecord record;
    if (!table().readRecord(*order_, id, record)) return false;
    row_ = std::move(record.row);
    place_ = std::move(record.place);
    return true;
}

// Called inside the caller's write transaction, so that nothing can change between this check and
// the write. On a difference it first brings the cursor to the record as it now stands, then
// throws, and the caller's transaction ends uncommitted.
void TCursor::requireUnchanged(const std::vector<Value>& expected, bool posting) {
    StoredTable& t = table();
    StoredRecord now;
    bool present = t.readRecord(*order_, id_, now);
    if (present && now.row == expected) return;
    // Kept before the changes go: expected may be the record they began from.
    std::optional<std::vector<Value>> gone;
    if (present) {
        // For a delete mine stays empty, which is how RecordMerge tells the two cases apart.
        conflict_ = RecordConflict{expected, {}, now.row};
        if (posting) conflict_->mine = withChanges(expected);
    } else if (posting) {
        gone = withChanges(expected);
    }
    forgetChanges();
    keyViolation_.clear();
    position_.reset();
    count_.reset();
    if (present) {
        row_ = std::move(now.row);
        arrivedAs_ = row_;
        place_ = std::move(now.place);
    } else {
        // Standing on the neighbour clears deletedElsewhere_, so the lost record is stored only
        // after it.
        standBeside();
        deletedElsewhere_ = std::move(gone);
    }
    seen_ = check();
    fail(t.label() + ": the record cannot be " + (posting ? "posted" : "deleted") + ": it was " +
         (present ? "changed or replaced" : "deleted") +
         " by another user since it was read; nothing was written, and the record shows as it "
         "now stands");
}

void TCursor::standOnRead(StoredRecord record) {
    // Copied first, since the place is moved out of the record before stoodOn needs the id.
    RecordId id = record.place.id;
    // Landing again on the locked record keeps its lock; landing on another gives it back.
    if (locked_ && *locked_ != id) releaseLock();
    row_ = std::move(record.row);
    arrivedAs_ = row_;
    place_ = std::move(record.place);
    stoodOn(id);
}

// Drops all that belonged to the record stood on before. The position is cleared too, so a caller
// that knows it sets it after this.
void TCursor::stoodOn(RecordId id) {
    id_ = id;
    onRecord_ = true;
    inserting_ = false;
    atEnd_ = false;
    position_.reset();
    forgetChanges();
    changesLost_.reset();
    conflict_.reset();
    deletedElsewhere_.reset();
    ++moves_;
}

void TCursor::standOnNone() {
    releaseLock();
    forgetChanges();
    onRecord_ = false;
    inserting_ = false;
    atEnd_ = true;
    row_.clear();
    position_.reset();
    ++moves_;
}

// place_ still marks where the missing record was, and the search starts from there: the next
// record, else the one before, else none. With 1, 2, 3 and 2 gone it stands on 3; with 3 gone, on
// 2.
void TCursor::standBeside() {
    StoredTable& t = table();
    auto found = t.beside(*order_, &place_, true, 1);
    if (found.empty()) found = t.beside(*order_, &place_, false, 1);
    if (found.empty())
        standOnNone();
    else
        standOnRead(std::move(found.front()));
}

StoreStamp TCursor::check() {
    return table().stamp();
}

void TCursor::watch(const void* origin, TableNotices::Wake wake) {
    // The old watch ends before notices_ is replaced, as it was made on the old table's notices.
    watch_.reset();
    notices_ = table().notices();
    origin_ = origin;
    wake_ = std::move(wake);
    noticed_ = notices_ ? notices_->version() : 0;
    if (notices_ && wake_) watch_ = notices_->watch(origin_, wake_);
}

// With notices the commit runs inside committed, which gets the change and this cursor's origin
// along with it; without them it is a plain commit.
void TCursor::commitTold(StoreTransaction& write, TableChange change) {
    if (!notices_) return write.commit();
    notices_->committed(
        origin_, [&] { write.commit(); }, std::move(change));
}

// Brings the cursor up to date, and costs only a stamp comparison when nothing was written. A
// record that is still there is read anew under pending_, while editedFrom_ stays, so that post
// still notices that the record changed under the typing. A new record is not reloaded, as row_
// holds its blank values.
void TCursor::refresh() {
    auto read = table().read();
    StoreStamp now = check();
    if (now == seen_) return;
    // What the read below sees includes every notice told so far.
    if (notices_) noticed_ = notices_->version();
    seen_ = now;
    ++changes_;
    position_.reset();
    count_.reset();
    if (onRecord_ && !inserting_ && !loadRow(id_)) {
        // Changes begun on the record that went must not land on the one that took its place.
        std::optional<std::vector<Value>> lost;
        if (editedFrom_) lost = withChanges(*editedFrom_);
        standBeside();
        // Set after standBeside, because standing on a record clears changesLost_. The next post
        // finds it and refuses.
        changesLost_ = std::move(lost);
    }
}

// True when no pending value is in a column of the order, so that the record cannot move by this
// post. It reads pending_ and must be asked before the changes are forgotten.
bool TCursor::keepsOrder() const {
    return std::none_of(order_->columns.begin(), order_->columns.end(),
                        [&](std::size_t c) { return c < pending_.size() && pending_[c]; });
}

// Moves call this before they open their read, so that post begins its own write transaction
// outside it. A key violation, which post answers with false, becomes a failure here and the
// cursor stays put; an untouched new record is simply dropped.
void TCursor::postBeforeMove() {
    if (isModified()) {
        if (!post()) fail(table().label() + ": the record cannot be left: " + keyViolation_);
    } else if (inserting_) {
        cancelRecord();
    }
}

std::size_t TCursor::position() {
    ++countsAsked_;
    auto read = table().read();
    refresh();
    if (inserting_) fail(table().label() + ": the new record has no place until it is posted");
    if (!onRecord_) fail(table().label() + " has no current record");
    // Counted only when asked and kept until something clears it. The position is zero-based:
    // three records before this one give 3.
    if (!position_) position_ = table().countBefore(*order_, place_);
    return *position_;
}

std::size_t TCursor::recordCount() {
    ++countsAsked_;
    auto read = table().read();
    refresh();
    if (!count_) count_ = table().recordCount();
    return *count_;
}

void TCursor::catchUp() {
    refresh();
}

// The cheap tests come first: this process's write count, then the notices. Only with askFile is
// the store asked about writes from outside.
bool TCursor::mayHaveChanged(bool askFile) {
    if (!table_) return false;
    if (seen_.local != table_->localWrites()) return true;
    // A write counts before its commit is told: its notice may come after the count was seen.
    if (notices_ && notices_->version() != noticed_) return true;
    return askFile && changedOutside();
}

bool TCursor::changedOutside() {
    return table_ && table_->outsideVersion() != seen_.outside;
}

// An insert or delete shifts the records after it, and so may an update of an order column.
// Ordered by column 0, an update of column 2 keeps places, one of columns 0 and 2 does not.
bool TCursor::keepsPlaces(const TableChange& change) const {
    if (change.kind != TableChange::Kind::Update || !order_) return false;
    return std::none_of(change.columns.begin(), change.columns.end(), [&](std::size_t c) {
        return std::find(order_->columns.begin(), order_->columns.end(), c) !=
               order_->columns.end();
    });
}

// Looks for the new row in the change itself, then among the remembered rows, and reads the store
// last. What it reads is remembered under the change's version, so that another cursor told of it
// need not read again.
bool TCursor::readTold(TableChange& change) {
    if (!change.row.empty()) return true;
    if (notices_ && notices_->remembered(change.version, change.row)) return true;
    auto read = table().read();
    StoredRecord record;
    if (!table().readRecord(*order_, change.id, record)) return false;
    change.row = std::move(record.row);
    if (notices_) notices_->remember(change.version, change.row);
    return true;
}

// Follows the told changes without rereading the table. It returns false before touching the
// cursor's row or counters, so the caller can still do a full refresh; told may be partly filled
// by then.
bool TCursor::catchUpTold(std::vector<TableChange>& told) {
    told.clear();
    if (!table_ || !notices_) return false;
    // Counted first: a write counted after this is told after it too.
    const std::uint64_t local = table_->localWrites();
    std::uint64_t to = 0;
    if (!notices_->since(noticed_, told, to)) return false;
    const std::vector<Value>* current = nullptr;
    bool placesKept = true;
    for (TableChange& change : told) {
        const bool kept = keepsPlaces(change);
        placesKept = placesKept && kept;
        // Changes to other records matter only for position and count; their rows are not read
        // here.
        if (change.id != recordId()) continue;
        if (!kept || !readTold(change) || change.row.size() != table_->fields().size())
            return false;
        // Points into told, which does not grow in this loop. When several changes hit the current
        // record, the last one told wins.
        current = &change.row;
    }
    if (current) row_ = *current;
    if (!placesKept) {
        position_.reset();
        count_.reset();
    }
    if (!told.empty()) ++changes_;
    noticed_ = to;
    // Only the local count is taken over. seen_.outside stays, so changedOutside still reports
    // writes of other processes.
    seen_.local = local;
    return true;
}

// Reads neighbours without moving the cursor, and posts nothing.
std::vector<StoredRecord> TCursor::recordsBeside(bool after, std::size_t limit) {
    auto read = table().read();
    refresh();
    if (!onRecord_ || limit == 0) return {};
    return table().beside(*order_, &place_, after, limit);
}

bool TCursor::moveTo(const OrderPlace& place) {
    postBeforeMove();
    auto read = table().read();
    refresh();
    StoredRecord record;
    // Found by id, not by the place's key values. When the record is gone the cursor stays where
    // it was, though its changes are posted by now.
    if (!table().readRecord(*order_, place.id, record)) return false;
    standOnRead(std::move(record));
    return true;
}

std::vector<std::vector<Value>> TCursor::readFields(const std::vector<std::string>& names,
                                                    std::size_t limit) {
    std::vector<std::size_t> cols;
    // Names are resolved before the transaction, so an unknown field fails before any reading.
    for (const auto& name : names) cols.push_back(columnIndex(name));
    auto read = table().read();
    refresh();
    return table().readFields(*order_, cols, limit);
}

bool TCursor::moveTo(std::size_t position) {
    ++countsAsked_;
    postBeforeMove();
    auto read = table().read();
    refresh();
    auto found = table().atPosition(*order_, position);
    if (!found) return false;
    standOnRead(std::move(*found));
    position_ = position;
    return true;
}

bool TCursor::standAtEnd(bool first) {
    postBeforeMove();
    auto read = table().read();
    refresh();
    auto found = table().beside(*order_, nullptr, first, 1);
    if (found.empty()) {
        standOnNone();
        return false;
    }
    standOnRead(std::move(found.front()));
    // The last record's position would need a count, so it is left unknown until asked for.
    if (first) position_ = 0;
    return true;
}

bool TCursor::first() {
    return standAtEnd(true);
}

bool TCursor::last() {
    return standAtEnd(false);
}

// Goes as far as it can: skip(10) with four records left moves four and returns true. It returns
// false only when it cannot move at all, or for a delta of 0.
bool TCursor::skip(long delta) {
    postBeforeMove();
    auto read = table().read();
    refresh();
    if (!onRecord_ || delta == 0) return false;
    // Negating the lowest long would overflow, so one is added before the negation and again after
    // it: for -3, -(-2) is 2, plus 1 is 3.
    const std::size_t steps =
        delta > 0 ? static_cast<std::size_t>(delta) : static_cast<std::size_t>(-(delta + 1)) + 1;
    auto found = table().beside(*order_, &place_, delta > 0, steps);
    if (found.empty()) return false;
    // Saved before standOnRead clears it, so that a known position is carried on without a count:
    // from 5, three records back gives 2.
    std::optional<std::size_t> from = position_;
    std::size_t moved = found.size();
    standOnRead(std::move(found.back()));
    if (from) position_ = delta > 0 ? *from + moved : *from - moved;
    return true;
}

// At the end the last record stays current; only atEnd_ tells that there is no further one.
bool TCursor::next() {
    if (skip(1)) return true;
    atEnd_ = true;
    return false;
}

bool TCursor::prior() {
    return skip(-1);
}

bool TCursor::locate(std::string_view field, const Value& value) {
    postBeforeMove();
    auto read = table().read();
    refresh();
    StoredTable& t = table();
    std::size_t c = columnIndex(field);
    const FieldInfo& f = t.fields()[c];
    Value v;
    try {
        // A value the field's type cannot take is a failure, not a record that was not found, so
        // that a mistyped search is not mistaken for a missing record.
        v = toFieldValue(f.type, value);
    } catch (const Failure& e) {
        fail(t.label() + ": no record can have " + inQuotes(value.asString()) + " in the field " +
             inQuotes(f.name) + ": " + e.what());
    }
    auto found = t.locate(*order_, c, v);
    if (!found) return false;
    standOnRead(std::move(*found));
    return true;
}

// next posts what visit changed and goes on from the record's place after that. A visit that
// raises a key from 1 to 9 makes the scan pass over the records between.
void TCursor::scan(const std::function<void()>& visit) {
    if (!first()) return;
    do {
        visit();
    } while (next());
}

Value TCursor::field(std::string_view name) {
    // The move read the record whole, so its fields ask the store again only once this process
    // wrote to it (through any connection); other processes' changes show at the next move.
    if (seen_.local != table().localWrites()) refresh();
    std::size_t i = columnIndex(name);
    if (!hasRecord())
        fail(table().label() + " has no current record to read " + inQuotes(name) + " of");
    // An unposted value hides the stored one, so the caller reads back what it set, as converted
    // to the field's type.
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
    if (!edit_) fail(table().label() + " is not in edit mode: cannot " + what);
}

void TCursor::edit() {
    // Called only for its failure on a closed cursor. No lock is taken yet; the first setField
    // takes it.
    table();
    edit_ = true;
}

// A refused post leaves the cursor in edit mode with its changes, so that they can be corrected.
void TCursor::endEdit() {
    if (!edit_) return;
    if (isModified() && !post()) fail(table().label() + " stays in edit mode: " + keyViolation_);
    if (inserting_) cancelRecord();
    edit_ = false;
}

void TCursor::setField(std::string_view name, const Value& value) {
    requireEdit("change a field");
    std::size_t i = columnIndex(name);
    const FieldInfo& f = table().fields()[i];
    if (!hasRecord())
        fail(table().label() + " has no current record to change " + inQuotes(f.name) + " of");
    Value converted;
    try {
        // Converted before beginChanges, so that a value the field cannot hold takes no lock and
        // begins no changes.
        converted = toFieldValue(f.type, value);
    } catch (const Failure& e) {
        fail(table().label() + ": the field " + inQuotes(f.name) + " cannot hold " +
             inQuotes(value.asString()) + ": " + e.what());
    }
    if (!beginChanges()) fail(lockConflict_);
    pending_[i] = std::move(converted);
}

// Takes the lock and notes the base of the changes, once per record: it returns at once when
// editedFrom_ is set, and a new record needs neither. False means that another owner holds the
// lock, with the message in lockConflict_.
bool TCursor::beginChanges() {
    lockConflict_.clear();
    if (editedFrom_ || !onRecord_ || inserting_) return true;
    StoredTable& t = table();
    bool present = false;
    try {
        // The lock and the fresh read share one transaction, so that no write can come between
        // them.
        auto write = t.write();
        if (auto holder = t.lock(id_)) {
            lockConflict_ = lockedMessage(*holder);
            return false;
        }
        // The changes begin from the record as it stands now, which the lock keeps so.
        StoredRecord now;
        present = t.readRecord(*order_, id_, now);
        if (present) {  // else the lock goes with the transaction's rollback
            write->commit();
            locked_ = id_;
            row_ = std::move(now.row);
            arrivedAs_ = row_;
            place_ = std::move(now.place);
        }
    } catch (const Failure& f) {
        // A store that cannot be written now keeps nobody from typing: the changes begin from
        // the record as last read, and the post takes the lock or says why it cannot.
        if (isStoreFault(f.code())) editedFrom_ = row_;
        // The caller still hears of the fault. After a store fault editedFrom_ is set, so setting
        // the field again returns early above and is accepted.
        throw;
    }
    if (!present) {
        // Deleted elsewhere before this cursor caught up: the changes begun are lost with it,
        // as when a catch-up finds it gone, and the post is refused with the record as read.
        std::vector<Value> read = row_;
        // row_ is copied before this, as it is replaced by the neighbour's values here.
        standBeside();
        changesLost_ = std::move(read);
        return true;
    }
    editedFrom_ = row_;
    return true;
}

// Begins changes against a given record, such as the stored version a merge was made from. If the
// store has moved on since, post compares with that base and refuses, so the newer values are not
// overwritten unseen.
bool TCursor::beginChangesFrom(const std::vector<Value>& from) {
    if (from.size() != table().fields().size())
        fail(table().label() + ": changes cannot begin from a record of " +
             std::to_string(from.size()) + " fields");
    // Needed first: with editedFrom_ still set, beginChanges would return without locking.
    forgetChanges();
    conflict_.reset();
    try {
        if (!beginChanges()) return false;
    } catch (const Failure&) {
        // A store that cannot be written now still keeps the merge's record as the base.
        if (editedFrom_) editedFrom_ = from;
        throw;
    }
    // Left empty for a new record, or when the record was found deleted; there is no base to
    // replace then.
    if (editedFrom_) editedFrom_ = from;
    return true;
}

std::string TCursor::lockedMessage(const std::string& holder) const {
    return "the record of " + table().label() + " is locked: " + holder + " is editing it";
}

std::optional<std::string> TCursor::lockedElsewhere() {
    if (!onRecord_ || inserting_) return std::nullopt;
    if (auto holder = table().lockedElsewhere(id_)) return lockedMessage(*holder);
    return std::nullopt;
}

void TCursor::releaseLock() {
    if (!locked_ || !table_) return;
    // Cleared before the unlock, so that even when that fails the cursor no longer counts the lock
    // as its own.
    RecordId record = *std::exchange(locked_, std::nullopt);
    try {
        table_->unlock(record);
    } catch (const Failure&) {
        // Left behind, the lock ends with its owner.
    }
}

void TCursor::forgetChanges() {
    // One empty slot per field, which field and setField index without a check. The table must be
    // open.
    pending_.assign(table().fields().size(), std::nullopt);
    editedFrom_.reset();
}

std::vector<Value> TCursor::withChanges(std::vector<Value> record) const {
    for (std::size_t i = 0; i < record.size() && i < pending_.size(); ++i)
        if (pending_[i]) record[i] = *pending_[i];
    return record;
}

bool TCursor::isModified() const {
    return std::any_of(pending_.begin(), pending_.end(),
                       [](const auto& p) { return p.has_value(); });
}

// Returns true when the changes are written or there were none, and false only for a key
// violation, explained in keyViolation_. All else, such as a conflict, a lock or a store fault, is
// thrown.
bool TCursor::post() {
    keyViolation_.clear();
    conflict_.reset();
    deletedElsewhere_.reset();
    if (changesLost_) {
        // Fields set since the record went were meant for it too.
        deletedElsewhere_ = withChanges(*std::exchange(changesLost_, std::nullopt));
        forgetChanges();
        // Setting them began changes on the record that took its place, which is not edited.
        releaseLock();
        fail(table().label() +
             ": the record cannot be posted: it was deleted by another user since it "
             "was read; nothing was written, and the record shows as it now "
             "stands");
    }
    // A new record with no field set also ends here: nothing is written and it stays unposted.
    if (!isModified()) return true;
    requireEdit("post a record");
    StoredTable& t = table();
    // A store may hand a record's id out again once the record is gone: the check that it
    // still holds what editing began from and the write are one transaction.
    auto write = t.write();
    // A lock taken or given back in the post's transaction is as before when it rolls back.
    struct LockUntilCommit {
        std::optional<RecordId>& locked;
        std::optional<RecordId> before;
        bool committed = false;
        ~LockUntilCommit() {
            if (!committed) locked = before;
        }
    } lockUntilCommit{locked_, locked_};
    const bool unseenWrites = check() != seen_;  // the order may be stale whatever this post does
    if (!inserting_) {
        // Throws when the record changed since editing began, and leaves the cursor on what is
        // stored now.
        requireUnchanged(editedFrom_ ? *editedFrom_ : row_, true);
        // The lock went with a connection that broke, or was never taken while the store
        // could not be written: it is taken now, or the post waits for its holder.
        if (locked_ != id_ || !t.stillHeld(id_)) {
            if (auto holder = t.lock(id_)) fail(peRecordLocked, lockedMessage(*holder));
            locked_ = id_;
        }
    }
    // Until the change is committed the cursor holds it as unposted, so that a store that
    // fails meanwhile loses nothing of it.
    RecordId id = id_;
    // Both writes report a clash of keys as a value rather than a throw, so that it can be
    // answered with false.
    std::optional<KeyViolation> refused;
    if (inserting_) {
        std::vector<Value> values;
        for (std::size_t i = 0; i < t.fields().size(); ++i)
            values.push_back(pending_[i] ? *pending_[i] : row_[i]);
        // The id comes back through the argument; it is used below to read the new record.
        refused = t.insert(values, id);
    } else {
        // Only the changed columns are written, and their order matches that of the values.
        std::vector<std::size_t> cols;
        std::vector<Value> values;
        for (std::size_t i = 0; i < t.fields().size(); ++i) {
            if (!pending_[i]) continue;
            cols.push_back(i);
            values.push_back(*pending_[i]);
        }
        refused = t.update(id, cols, values);
    }
    if (refused) {
        std::string detail = refused->fields.empty() ? "its key" : refused->fields;
        keyViolation_ =
            refused->blank
                ? "key violation in " + t.label() + ": the key field " + detail + " is blank"
                : "key violation in " + t.label() + ": another record has the same " + detail;
        // The transaction ends uncommitted and pending_ is kept, so the user can correct the key
        // and post again.
        return false;
    }
    StoredRecord posted;
    // Read back within the transaction, for the row as the store holds it and its place in the
    // order, which the change may have moved.
    if (!t.readRecord(*order_, id, posted)) fail(t.label() + ": the posted record vanished");
    if (inserting_)
        recordHistory(HistoryAction::Insert, nullptr, &posted.row, id);
    else
        recordHistory(HistoryAction::Post, editedFrom_ ? &*editedFrom_ : &row_, &posted.row, id);
    // Given back before the commit, so that the lock's end and the change take effect together.
    releaseLock();
    {
        TableChange change;
        change.kind = inserting_ ? TableChange::Kind::Insert : TableChange::Kind::Update;
        change.id = id;
        for (std::size_t i = 0; i < pending_.size(); ++i)
            if (pending_[i]) change.columns.push_back(i);
        change.row = posted.row;
        commitTold(*write, std::move(change));
    }
    // From here on the lock's state is final; on an exit before this, the destructor puts locked_
    // back as it was.
    lockUntilCommit.committed = true;
    // A record that kept its place keeps its position, and the count stays unless it grew.
    if (inserting_ || unseenWrites || !keepsOrder()) position_.reset();
    if (inserting_ || unseenWrites) count_.reset();
    id_ = id;
    inserting_ = false;
    onRecord_ = true;
    atEnd_ = false;
    // Only now, since the change's columns and keepsOrder were both taken from pending_.
    forgetChanges();
    row_ = std::move(posted.row);
    arrivedAs_ = row_;
    place_ = std::move(posted.place);
    // Taking the new stamp keeps refresh from treating this write as news. It also covers writes
    // not seen before, which is why unseenWrites cleared position and count above.
    seen_ = check();
    ++changes_;
    return true;
}

// Drops the changes and the lock without writing. For a new record it returns to the record stood
// on before, or to a neighbour if that one has gone meanwhile.
void TCursor::cancelRecord() {
    table();
    forgetChanges();
    releaseLock();
    changesLost_.reset();
    deletedElsewhere_.reset();
    keyViolation_.clear();
    if (inserting_) {
        inserting_ = false;
        if (onRecord_ && !loadRow(id_)) standBeside();
        arrivedAs_ = row_;
    }
}

// Only sets up blank values in memory; the table is not written until post. id_, place_ and
// onRecord_ still name the record stood on before, which cancelRecord needs to go back.
void TCursor::insertRecord() {
    requireEdit("insert a record");
    // Changes on the current record are posted first, as forgetChanges below would drop them.
    postBeforeMove();
    StoredTable& t = table();
    inserting_ = true;
    atEnd_ = false;
    row_.clear();
    for (const auto& f : t.fields()) row_.push_back(blankFieldValue(f.type));
    forgetChanges();
}

void TCursor::deleteRecord() {
    requireEdit("delete a record");
    // A new record is not in the table yet, so deleting it only discards it.
    if (inserting_) {
        cancelRecord();
        return;
    }
    if (!onRecord_) fail(table().label() + " has no current record to delete");
    conflict_.reset();
    StoredTable& t = table();
    auto write = t.write();
    if (auto holder = t.lockedElsewhere(id_))
        fail(peRecordLocked, "the record of " + t.label() +
                                 " cannot be deleted: it is locked: " + *holder + " is editing it");
    // Compared with the record as the cursor arrived at it, without pending changes; those are not
    // posted and go with the record.
    requireUnchanged(arrivedAs_, false);  // the whole record: so it goes in its history
    t.remove(id_);
    recordHistory(HistoryAction::Delete, &arrivedAs_, nullptr, id_);
    // Still inside the transaction, so the lock and the record go in one commit.
    releaseLock();
    commitTold(*write, {TableChange::Kind::Delete, id_, {}, {}});
    seen_ = check();
    ++changes_;
    count_.reset();
    onRecord_ = false;
    // place_ still holds the deleted record's place, from which the neighbour is found.
    standBeside();
}

// Shares the other cursor's table and order but moves on its own afterwards. Neither edit mode nor
// unposted changes come along.
void TCursor::attach(const TCursor& other) {
    if (!other.table_) fail("a cursor cannot attach to a cursor that is not open");
    if (&other == this) return;
    table_ = other.table_;
    order_ = other.order_;
    index_ = other.index_;
    history_ = other.history_;
    // After table_ is set, because watch takes the notices from it.
    watch(other.origin_, other.wake_);
    edit_ = false;
    inserting_ = false;
    onRecord_ = other.onRecord_;
    atEnd_ = other.atEnd_;
    id_ = other.id_;
    place_ = other.place_;
    position_.reset();
    count_.reset();
    forgetChanges();
    keyViolation_.clear();
    auto read = table_->read();
    seen_ = check();
    ++changes_;
    row_.clear();
    // Read from the store rather than copied, so the row agrees with the stamp just taken in the
    // same transaction. If the record has gone, a neighbour takes its place.
    if (onRecord_ && !loadRow(id_)) standBeside();
    arrivedAs_ = row_;
}

}  // namespace quen
