#pragma once
// Record locks: which desktop is editing which record of a table. Each store keeps them
// beside its tables (the table kLockTable), so that every process that opens a table sees
// them. A lock names its owner's process by number and start time, so that a lock left by a
// process that has gone is found stale and taken over, and its owner within that process,
// so that the locks of an owner that has ended in a live process are stale too.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace quen {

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

// A process as a lock names it: its number, and when it started, so that a later process
// given the same number is not taken for it.
struct Process {
    long pid;
    std::int64_t started;
};
// This process, found again in a child after a fork.
Process thisProcess();
// Whether the owner of a lock taken in the process still lives: in this process, one not yet
// ended; in another, that process still running.
bool lives(const Process& process, const std::string& owner);
// Who holds a lock, for messages: the holder, or "another user" for no one in particular.
std::string describe(const std::string& holder);

}  // namespace locks
}  // namespace quen
