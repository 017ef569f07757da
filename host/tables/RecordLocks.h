#pragma once
// Record locks: which desktop is editing which record of a table file. They are kept in the
// file itself (the table kLockTable), so that every process that opens the file sees them.
// A lock names its owner's process by number and start time, so that a lock left by a
// process that has gone is found stale and taken over, and its owner within that process,
// so that the locks of an owner that has ended in a live process are stale too.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quen {

namespace sql {
class Database;
}

inline constexpr std::string_view kLockTable = "quen_locks";

// Who edits: one desktop, say. Its locks are live while it lives.
class LockOwner {
  public:
    // holder: the person, as lock errors name them ("" when no one in particular).
    explicit LockOwner(std::string holder = {});
    ~LockOwner();
    LockOwner(const LockOwner&) = delete;
    LockOwner& operator=(const LockOwner&) = delete;

    const std::string& id() const { return id_; }
    const std::string& holder() const { return holder_; }
    void setHolder(std::string holder) { holder_ = std::move(holder); }

  private:
    std::string id_;
    std::string holder_;
};

// The owner of cursors that no desktop of their own opened.
const LockOwner& processLockOwner();

namespace locks {

// What a lock's owner is known by, copied from its LockOwner.
struct Owner {
    std::string id;
    std::string holder;
};

// Takes the lock on the record for the owner, inside the caller's write transaction.
// Nothing when it is taken (or the owner held it already); else who holds it, for messages.
std::optional<std::string> take(sql::Database& db, std::int64_t record, const Owner& owner);
// Who else holds a live lock on the record, if anyone; never writes.
std::optional<std::string> heldElsewhere(sql::Database& db, std::int64_t record,
                                         const Owner& owner);
// Gives the owner's lock on the record back, if it holds one.
void release(sql::Database& db, std::int64_t record, const Owner& owner);

}  // namespace locks
}  // namespace quen
