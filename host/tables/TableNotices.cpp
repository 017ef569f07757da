#include "host/tables/TableNotices.h"

#include <algorithm>
#include <map>

namespace quen {

std::shared_ptr<TableNotices> TableNotices::of(const std::string& identity) {
    static std::mutex mutex;
    static std::map<std::string, std::weak_ptr<TableNotices>> tables;
    std::lock_guard lock(mutex);
    std::erase_if(tables, [](const auto& entry) { return entry.second.expired(); });
    auto& slot = tables[identity];
    auto notices = slot.lock();
    if (!notices) {
        notices = std::make_shared<TableNotices>();
        slot = notices;
    }
    return notices;
}

TableNotices::Watch::~Watch() {
    notices_->unwatch(number_);
}

std::unique_ptr<TableNotices::Watch> TableNotices::watch(const void* origin, Wake wake) {
    std::lock_guard lock(mutex_);
    const std::uint64_t number = ++watches_;
    watchers_.push_back({number, origin, std::move(wake)});
    return std::make_unique<Watch>(shared_from_this(), number);
}

void TableNotices::unwatch(std::uint64_t number) {
    std::lock_guard lock(mutex_);
    std::erase_if(watchers_, [&](const Watcher& w) { return w.number == number; });
}

void TableNotices::committed(const void* origin, const std::function<void()>& commit,
                             TableChange change) {
    std::lock_guard one(commits_);
    commit();
    std::lock_guard lock(mutex_);
    kept_.push_back(std::move(change));
    if (kept_.size() > kKept) kept_.pop_front();
    ++version_;
    // Under the lock, so that no watch ends while its run time is being woken.
    for (const Watcher& w : watchers_)
        if (w.origin != origin) {
            w.wake();
            ++wakes_;
        }
}

std::uint64_t TableNotices::version() const {
    std::lock_guard lock(mutex_);
    return version_;
}

bool TableNotices::since(std::uint64_t from, std::vector<TableChange>& changes,
                         std::uint64_t& to) const {
    std::lock_guard lock(mutex_);
    to = version_;
    if (from > version_ || version_ - from > kept_.size()) return false;
    changes.assign(kept_.end() - static_cast<std::ptrdiff_t>(version_ - from), kept_.end());
    return true;
}

std::uint64_t TableNotices::wakes() const {
    std::lock_guard lock(mutex_);
    return wakes_;
}

}  // namespace quen
