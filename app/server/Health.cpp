/*
 * Tries the stores in turn and keeps the first problem found. start() looks once on the caller's
 * thread, then a thread of its own looks again after each interval until the destructor wakes and
 * joins it. The lock is free while the stores are tried and while changed_ runs, so a slow store
 * does not hold up problem().
 */
#include "app/server/Health.h"

#include "host/tables/TableStore.h"

namespace quen {

Health::Health(Targets targets, std::chrono::milliseconds every,
               std::function<void(const std::string&)> changed)
    : targets_(std::move(targets)), changed_(std::move(changed)), every_(every) {}

Health::~Health() {
    {
        // Set under the lock, so the thread cannot test ending_ and then miss the wake-up before
        // it waits.
        std::lock_guard lock(mutex_);
        ending_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void Health::start() {
    look();
    thread_ = std::thread([this] {
        std::unique_lock lock(mutex_);
        while (!wake_.wait_for(lock, every_, [this] { return ending_; })) {
            lock.unlock();
            look();
            lock.lock();
        }
    });
}

void Health::look() {
    std::string found;
    for (const AliasTarget& target : targets_())
        if (found = quen::storeProblem(target); !found.empty()) break;
    bool news;
    {
        std::lock_guard lock(mutex_);
        news = found != storeProblem_;
        storeProblem_ = found;
    }
    // Called outside the lock, so the callback may itself ask for storeProblem().
    if (news && changed_) changed_(found);
}

std::string Health::problem() const {
    if (draining_) return "draining: the server is stopping";
    std::lock_guard lock(mutex_);
    return storeProblem_.empty() ? "" : "a store cannot be reached";
}

std::string Health::storeProblem() const {
    std::lock_guard lock(mutex_);
    return storeProblem_;
}

}  // namespace quen
