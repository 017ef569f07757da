#pragma once
// What this process changed in one table, told record by record to the run times that show
// it: each committed post, insert and delete leaves a notice with the record as stored after
// it, and wakes only the run times whose cursors hold the table open. A run time that catches
// up reads the notices since it last did instead of the table, so that a change costs each
// what it shows of the table, and one read of a changed record (the writer's own) serves
// every run time of the process. Guarded: the desktops' threads write and read it at once.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "host/core/Value.h"

namespace quen {

using RecordId = std::int64_t;

struct TableChange {
    enum class Kind : std::uint8_t { Insert, Update, Delete };
    Kind kind = Kind::Update;
    RecordId id = 0;
    std::vector<std::size_t> columns;  // the fields an update wrote, in field order
    // The record as stored after it: none after a delete, nor until a run time read it when
    // another process made the change.
    std::vector<Value> row;
    std::uint64_t version = 0;  // the notice's number among the table's
};

// What a notice of another process says of its change ("u:1,3:17", kind, fields written and
// record), as the store writes it into the text it sends; false for a text that says nothing
// of the kind.
std::string changeText(const TableChange& change);
bool changeOfText(std::string_view text, TableChange& change);

class TableNotices : public std::enable_shared_from_this<TableNotices> {
  public:
    // How many notices a table keeps: a run time further behind reads what it shows again.
    static constexpr std::size_t kKept = 1024;
    using Wake = std::function<void()>;

    // The notices of the table the store names so (StoredTable::identity), shared while
    // anyone holds them.
    static std::shared_ptr<TableNotices> of(const std::string& identity);

    // While it lives, wake is called (on the writer's thread, never at once with the watch's
    // end) after each change that a run time other than origin committed.
    class Watch {
      public:
        Watch(std::shared_ptr<TableNotices> notices, std::uint64_t number)
            : notices_(std::move(notices)), number_(number) {}
        ~Watch();
        Watch(const Watch&) = delete;
        Watch& operator=(const Watch&) = delete;

      private:
        std::shared_ptr<TableNotices> notices_;
        std::uint64_t number_;
    };
    std::unique_ptr<Watch> watch(const void* origin, Wake wake);

    // Runs commit, then keeps the change's notice and wakes the watchers, one commit of the
    // table at a time, so that the notices stand in the order the changes were committed.
    // Nothing is kept when commit fails.
    void committed(const void* origin, const std::function<void()>& commit, TableChange change);
    // Keeps the notice of a change that another process committed, its record still to read,
    // and wakes every watcher.
    void toldElsewhere(TableChange change);
    // The record as read after the change of that version, for the other run times to show
    // without reading it again: kept while the notice is.
    void remember(std::uint64_t version, const std::vector<Value>& row);
    // The record remembered for the change of that version; false when none is.
    bool remembered(std::uint64_t version, std::vector<Value>& row) const;

    // Grows with each notice.
    std::uint64_t version() const;
    // The changes after version from, oldest first, and the version they reach; false when
    // some of them are no longer kept.
    bool since(std::uint64_t from, std::vector<TableChange>& changes, std::uint64_t& to) const;

    // How many times watchers were woken, for checks.
    std::uint64_t wakes() const;

  private:
    struct Watcher {
        std::uint64_t number;
        const void* origin;
        Wake wake;
    };
    void unwatch(std::uint64_t number);
    // Keeps the notice and wakes the watchers but origin's; the caller holds mutex_.
    void keep(const void* origin, TableChange change);

    std::mutex commits_;  // one commit and its notice at a time
    mutable std::mutex mutex_;
    std::uint64_t version_ = 0;
    std::deque<TableChange> kept_;  // the last notices; the newest is version_
    std::vector<Watcher> watchers_;
    std::uint64_t watches_ = 0;
    std::uint64_t wakes_ = 0;
};

}  // namespace quen
