#include "host/tables/RecordLocks.h"

#include <unistd.h>

#include <atomic>
#include <fstream>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>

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

Process thisProcess() {
    static std::mutex mutex;
    static Process known{-1, 0};
    std::lock_guard lock(mutex);
    long pid = static_cast<long>(::getpid());
    if (known.pid != pid) known = {pid, processStart(pid).value_or(0)};
    return known;
}

bool lives(const Process& process, const std::string& owner) {
    Process me = thisProcess();
    if (process.pid == me.pid && process.started == me.started) {
        std::lock_guard lock(ownersMutex);
        return liveOwners().contains(owner);
    }
    auto start = processStart(process.pid);
    return start && *start == process.started;
}

std::string describe(const std::string& holder) {
    return holder.empty() ? "another user" : holder;
}

}  // namespace locks
}  // namespace quen
