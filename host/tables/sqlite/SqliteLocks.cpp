/*
 * Keeps at most one lock row for a record number in the table's own file, and judges by the row's
 * process and owner whether that lock still counts. take() reads the present row and then writes,
 * so it relies on the caller's write transaction to keep others out between the two. A row whose
 * taker lives() reports as gone counts as free: take() replaces it and heldElsewhere() passes over
 * it.
 */
#include "host/tables/sqlite/SqliteLocks.h"

namespace quen::locks {

namespace {

bool hasTable(sql::Database& db) {
    sql::Statement s = db.prepare("SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = ?1");
    s.bindText(1, kLockTable);
    return s.next();
}

void ensureTable(sql::Database& db) {
    // Made on the first lock, so that files that are only read stay as they were.
    if (hasTable(db)) return;
    // The primary key on record limits a record to one row, which the INSERT OR REPLACE in take()
    // depends on.
    db.exec("CREATE TABLE " + sql::quoteIdentifier(kLockTable) +
            " (record INTEGER PRIMARY KEY, pid INTEGER NOT NULL, started INTEGER NOT NULL,"
            " owner TEXT NOT NULL, holder TEXT NOT NULL)");
}

struct Holder {
    Process process;
    std::string owner;
    std::string holder;
    bool live;

    // Owners are counted within their process, so the same owner in another process (or in
    // an earlier process of the same number) is someone else.
    bool isOf(const Owner& other) const {
        Process me = thisProcess();
        return owner == other.id && process.pid == me.pid && process.started == me.started;
    }
};

// Returns a stale row too, with live false; each caller decides what that means.
std::optional<Holder> holderOf(sql::Database& db, std::int64_t record) {
    sql::Statement s = db.prepare("SELECT pid, started, owner, holder FROM " +
                                  sql::quoteIdentifier(kLockTable) + " WHERE record = ?1");
    s.bindInt(1, record);
    if (!s.next()) return std::nullopt;
    Process process{static_cast<long>(s.columnInt(0)), s.columnInt(1)};
    std::string owner = s.columnText(2);
    bool live = lives(process, owner);
    return Holder{process, owner, s.columnText(3), live};
}

}  // namespace

std::optional<std::string> take(sql::Database& db, std::int64_t record, const Owner& owner) {
    ensureTable(db);
    if (auto held = holderOf(db, record)) {
        // Taking a lock again writes nothing and no count is kept, so one release() ends it
        // however often it was taken.
        if (held->isOf(owner) && held->live) return std::nullopt;
        if (held->live) return describe(held->holder);
    }
    // Free, or stale: the lock is this owner's now.
    Process me = thisProcess();
    sql::Statement s =
        db.prepareBookkeeping("INSERT OR REPLACE INTO " + sql::quoteIdentifier(kLockTable) +
                              " (record, pid, started, owner, holder) VALUES (?1, ?2, ?3, ?4, ?5)");
    s.bindInt(1, record);
    s.bindInt(2, me.pid);
    s.bindInt(3, me.started);
    s.bindText(4, owner.id);
    s.bindText(5, *owner.holder);
    if (s.step() == sql::Step::Constraint) db.fault("the record cannot be locked");
    return std::nullopt;
}

std::optional<std::string> heldElsewhere(sql::Database& db, std::int64_t record,
                                         const Owner& owner) {
    // Without the table, the SELECT in holderOf() could not be prepared; making it here would be a
    // write.
    if (!hasTable(db)) return std::nullopt;
    auto held = holderOf(db, record);
    if (!held || !held->live || held->isOf(owner)) return std::nullopt;
    return describe(held->holder);
}

void release(sql::Database& db, std::int64_t record, const Owner& owner) {
    if (!hasTable(db)) return;
    Process me = thisProcess();
    // All four columns must match, so an owner whose stale lock was taken over cannot delete the
    // new holder's row.
    sql::Statement s =
        db.prepareBookkeeping("DELETE FROM " + sql::quoteIdentifier(kLockTable) +
                              " WHERE record = ?1 AND owner = ?2 AND pid = ?3 AND started = ?4");
    s.bindInt(1, record);
    s.bindText(2, owner.id);
    s.bindInt(3, me.pid);
    s.bindInt(4, me.started);
    s.step();
}

}  // namespace quen::locks
