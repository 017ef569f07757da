/*
 * Keeps a numbered queue of a table's recent changes and wakes those who watch the table. A
 * writer's change passes through committed() into keep(), which numbers it, drops the oldest
 * beyond the limit and calls the wakes; a reader then fetches what it missed with since() and
 * shares rows through remember() and remembered(). Two locks order this: commits_ is taken first
 * and spans commit and notice, while mutex_ guards the queue and the watchers. The text functions
 * carry a change between processes.
 */
#include "host/tables/TableNotices.h"

#include <algorithm>
#include <map>
#include <type_traits>

namespace quen {

// The registry holds weak pointers, so the last holder's release ends the notices; a later call
// for that identity starts again at version 0. Expired entries are swept on each call to keep the
// map from growing.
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

// Waits for mutex_, so a wake in progress finishes first. A wake must therefore not end a watch of
// the same table.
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

// commit runs without mutex_, so readers go on meanwhile. If it throws, no version is used up.
void TableNotices::committed(const void* origin, const std::function<void()>& commit,
                             TableChange change) {
    std::lock_guard one(commits_);
    commit();
    std::lock_guard lock(mutex_);
    keep(origin, std::move(change));
}

void TableNotices::toldElsewhere(TableChange change) {
    change.row.clear();
    std::lock_guard lock(mutex_);
    keep(nullptr, std::move(change));
}

// Versions in kept_ run without gaps up to version_, and the index arithmetic elsewhere relies on
// that. Wakes run with mutex_ held, so they must not call back into this object.
void TableNotices::keep(const void* origin, TableChange change) {
    change.version = ++version_;
    kept_.push_back(std::move(change));
    if (kept_.size() > kKept) kept_.pop_front();
    // Under the lock, so that no watch ends while its run time is being woken.
    for (const Watcher& w : watchers_)
        if (w.origin != origin) {
            w.wake();
            ++wakes_;
        }
}

void TableNotices::remember(std::uint64_t version, const std::vector<Value>& row) {
    std::lock_guard lock(mutex_);
    // With version_ at 2000 and 1024 notices kept, 977 is the oldest: it gives index 0, and 976 is
    // refused. Testing version > version_ first keeps the unsigned subtraction from wrapping.
    if (version == 0 || version > version_ || version_ - version >= kept_.size()) return;
    TableChange& change = kept_[kept_.size() - 1 - (version_ - version)];
    // The first row remembered stays.
    if (change.row.empty() && change.kind != TableChange::Kind::Delete) change.row = row;
}

bool TableNotices::remembered(std::uint64_t version, std::vector<Value>& row) const {
    std::lock_guard lock(mutex_);
    if (version == 0 || version > version_ || version_ - version >= kept_.size()) return false;
    const TableChange& change = kept_[kept_.size() - 1 - (version_ - version)];
    if (change.row.empty()) return false;
    row = change.row;
    return true;
}

std::string changeText(const TableChange& change) {
    std::string text(1, change.kind == TableChange::Kind::Insert   ? 'i'
                        : change.kind == TableChange::Kind::Delete ? 'd'
                                                                   : 'u');
    text += ':';
    for (std::size_t i = 0; i < change.columns.size(); ++i)
        text += (i ? "," : "") + std::to_string(change.columns[i]);
    return text + ':' + (change.id ? std::to_string(change.id) : std::string());
}

// On false, kind and columns may already be overwritten, so use change only after true.
bool changeOfText(std::string_view text, TableChange& change) {
    if (text.size() < 3 || text[1] != ':') return false;
    switch (text[0]) {
        case 'i':
            change.kind = TableChange::Kind::Insert;
            break;
        case 'u':
            change.kind = TableChange::Kind::Update;
            break;
        case 'd':
            change.kind = TableChange::Kind::Delete;
            break;
        default:
            return false;
    }
    const auto second = text.find(':', 2);
    if (second == std::string_view::npos) return false;
    auto number = [](std::string_view digits, auto& out) {
        // Eighteen digits always fit the signed 64-bit id, so it cannot overflow.
        if (digits.empty() || digits.size() > 18) return false;
        out = 0;
        for (char c : digits) {
            if (c < '0' || c > '9') return false;
            out = out * 10 + static_cast<std::remove_reference_t<decltype(out)>>(c - '0');
        }
        return true;
    };
    change.columns.clear();
    for (std::string_view fields = text.substr(2, second - 2); !fields.empty();) {
        const auto comma = fields.find(',');
        std::size_t column = 0;
        if (!number(fields.substr(0, comma), column)) return false;
        change.columns.push_back(column);
        fields = comma == std::string_view::npos ? std::string_view() : fields.substr(comma + 1);
    }
    return number(text.substr(second + 1), change.id);
}

std::uint64_t TableNotices::version() const {
    std::lock_guard lock(mutex_);
    return version_;
}

bool TableNotices::since(std::uint64_t from, std::vector<TableChange>& changes,
                         std::uint64_t& to) const {
    std::lock_guard lock(mutex_);
    to = version_;
    // At version_ 2000 with 1024 kept, from 976 still gets 977 to 2000, but 975 fails. An
    // up-to-date caller gets true and an empty list.
    if (from > version_ || version_ - from > kept_.size()) return false;
    changes.assign(kept_.end() - static_cast<std::ptrdiff_t>(version_ - from), kept_.end());
    return true;
}

std::uint64_t TableNotices::wakes() const {
    std::lock_guard lock(mutex_);
    return wakes_;
}

}  // namespace quen
