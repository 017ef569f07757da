#pragma once
// Record locks: which desktop is editing which record of a table file. They are kept in the
// file itself (the table kLockTable), so that every process that opens the file sees them.
// A lock names its owner's process by number and start time, so that a lock left by a
// process that has gone is found stale and taken over, and its owner within that process,
// so that the locks of an owner that has ended in a live process are stale too.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace quen {

namespace sql {
class Database;
}
namespace locks {
struct Owner;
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
    const std::string& holder() const { return *holder_; }
    // Tables opened before it was set lock in the new holder's name too; set on the thread
    // that uses them.
    void setHolder(std::string holder) { *holder_ = std::move(holder); }

  private:
    friend struct locks::Owner;
    std::string id_;
    std::shared_ptr<std::string> holder_;
};

// The owner of cursors that no desktop of their own opened.
const LockOwner& processLockOwner();

namespace locks {

// What a lock's owner is known by, taken from its LockOwner; the holder follows it.
struct Owner {
    explicit Owner(const LockOwner& owner) : id(owner.id()), holder(owner.holder_) {}
    std::string id;
    std::shared_ptr<const std::string> holder;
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
