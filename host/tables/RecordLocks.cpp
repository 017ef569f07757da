#include "host/tables/RecordLocks.h"

#include <unistd.h>

#include <atomic>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>

#include "host/tables/sqlite/Sqlite.h"

namespace quen {

namespace {

// The owners alive in this process. Never destroyed: a desktop kept in a static of its own
// may end after this file's statics, and its owner then still leaves the set.
std::mutex ownersMutex;
std::set<std::string>& liveOwners() {
    static auto* owners = new std::set<std::string>;
    return *owners;
}

// When the process of that number started, in clock ticks since boot, as the system keeps
// it; nothing when there is no such process or it has ended (a zombie).
std::optional<std::int64_t> processStart(long pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat;
    if (!std::getline(in, stat)) return std::nullopt;
    // The name in parentheses may hold anything; the fields follow its last ')'.
    auto close = stat.rfind(')');
    if (close == std::string::npos) return std::nullopt;
    std::istringstream fields(stat.substr(close + 1));
    std::string state;
    fields >> state;
    if (state == "Z" || state == "X") return std::nullopt;
    std::string skip;
    for (int field = 4; field < 22; ++field) fields >> skip;  // ppid .. priority, nice, ...
    std::int64_t start = 0;
    if (!(fields >> start)) return std::nullopt;
    return start;
}

// This process: its number and start time, found again in a child after a fork.
struct Self {
    long pid;
    std::int64_t started;
};
Self self() {
    static std::mutex mutex;
    static Self known{-1, 0};
    std::lock_guard lock(mutex);
    long pid = static_cast<long>(::getpid());
    if (known.pid != pid) known = {pid, processStart(pid).value_or(0)};
    return known;
}

bool ownerLives(long pid, std::int64_t started, const std::string& owner) {
    Self me = self();
    if (pid == me.pid && started == me.started) {
        std::lock_guard lock(ownersMutex);
        return liveOwners().contains(owner);
    }
    auto start = processStart(pid);
    return start && *start == started;
}

std::string describe(const std::string& holder) {
    return holder.empty() ? "another user" : holder;
}

bool hasTable(sql::Database& db) {
    sql::Statement s = db.prepare("SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = ?1");
    s.bindText(1, kLockTable);
    return s.next();
}

void ensureTable(sql::Database& db) {
    // Made on the first lock, so that files that are only read stay as they were.
    if (hasTable(db)) return;
    db.exec("CREATE TABLE " + sql::quoteIdentifier(kLockTable) +
            " (record INTEGER PRIMARY KEY, pid INTEGER NOT NULL, started INTEGER NOT NULL,"
            " owner TEXT NOT NULL, holder TEXT NOT NULL)");
}

struct Holder {
    long pid;
    std::int64_t started;
    std::string owner;
    std::string holder;
    bool live;

    // Owners are counted within their process, so the same owner in another process (or in
    // an earlier process of the same number) is someone else.
    bool isOf(const locks::Owner& other) const {
        Self me = self();
        return owner == other.id && pid == me.pid && started == me.started;
    }
};

std::optional<Holder> holderOf(sql::Database& db, std::int64_t record) {
    sql::Statement s = db.prepare("SELECT pid, started, owner, holder FROM " +
                                  sql::quoteIdentifier(kLockTable) + " WHERE record = ?1");
    s.bindInt(1, record);
    if (!s.next()) return std::nullopt;
    const long pid = static_cast<long>(s.columnInt(0));
    const std::int64_t started = s.columnInt(1);
    std::string owner = s.columnText(2);
    bool live = ownerLives(pid, started, owner);
    return Holder{pid, started, owner, s.columnText(3), live};
}

}  // namespace

LockOwner::LockOwner(std::string holder)
    : holder_(std::make_shared<std::string>(std::move(holder))) {
    static std::atomic<std::uint64_t> made{0};
    id_ = "owner-" + std::to_string(++made);
    std::lock_guard lock(ownersMutex);
    liveOwners().insert(id_);
}

LockOwner::~LockOwner() {
    std::lock_guard lock(ownersMutex);
    liveOwners().erase(id_);
}

const LockOwner& processLockOwner() {
    static const LockOwner owner;
    return owner;
}

namespace locks {

std::optional<std::string> take(sql::Database& db, std::int64_t record, const Owner& owner) {
    ensureTable(db);
    if (auto held = holderOf(db, record)) {
        if (held->isOf(owner) && held->live) return std::nullopt;
        if (held->live) return describe(held->holder);
    }
    // Free, or stale: the lock is this owner's now.
    Self me = self();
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
    if (!hasTable(db)) return std::nullopt;
    auto held = holderOf(db, record);
    if (!held || !held->live || held->isOf(owner)) return std::nullopt;
    return describe(held->holder);
}

void release(sql::Database& db, std::int64_t record, const Owner& owner) {
    if (!hasTable(db)) return;
    Self me = self();
    sql::Statement s =
        db.prepareBookkeeping("DELETE FROM " + sql::quoteIdentifier(kLockTable) +
                              " WHERE record = ?1 AND owner = ?2 AND pid = ?3 AND started = ?4");
    s.bindInt(1, record);
    s.bindText(2, owner.id);
    s.bindInt(3, me.pid);
    s.bindInt(4, me.started);
    s.step();
}

}  // namespace locks
}  // namespace quen
