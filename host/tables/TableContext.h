#pragma once
// What the table code asks of the run time that opens tables: where a table name lies, and
// who edits.
// The desktop answers; the table code never sees it.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "host/tables/AliasTarget.h"
#include "host/tables/RecordLocks.h"

namespace quen {

class TableCache;

// How the changes made through a context keep their history (History.h).
struct HistoryOptions {
    // Whether each change writes its history row: a context that loads tables in bulk, say,
    // may keep none.
    bool keep = true;
    // Runs inside each change's transaction, between the change and its history row; for
    // tests that end the process there.
    std::function<void()> betweenChangeAndRow;
};

class TableContext {
  public:
    // Splits ":Alias:Name" or "Name" into directory and name; fails on an unknown alias.
    virtual std::pair<std::filesystem::path, std::string> resolveName(
        std::string_view spec) const = 0;
    // A number that changes whenever resolveName may answer otherwise than before, so that
    // what was resolved can be kept until it does; nothing when every name must be resolved
    // again.
    virtual std::optional<std::uint64_t> namesVersion() const { return std::nullopt; }
    // As resolveName, for a table: its alias may name a database instead of a folder.
    virtual std::pair<AliasTarget, std::string> resolveTableName(std::string_view spec) const {
        auto [dir, name] = resolveName(spec);
        return {std::move(dir), std::move(name)};
    }
    // Where tables opened through this context stay open between cursors; null when each
    // cursor opens its own.
    virtual TableCache* tableCache() const { return nullptr; }
    // Who the records edited through this context are locked for.
    virtual const LockOwner& lockOwner() const { return processLockOwner(); }
    // How the cursors opened through this context keep the history of their changes.
    virtual HistoryOptions historyOptions() const { return {}; }
    // Called, from the writer's thread, when another run time of this process committed a
    // change to a table that a cursor opened through this context holds open; none: the
    // context looks for itself.
    virtual std::function<void()> tablesChanged() const { return {}; }

  protected:
    ~TableContext() = default;
};

}  // namespace quen
