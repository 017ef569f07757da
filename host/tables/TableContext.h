#pragma once
// What the table code asks of the run time that opens tables: where a table name lies, and
// who edits.
// The desktop answers; the table code never sees it.
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>

#include "host/tables/RecordLocks.h"

namespace quen {

class TableCache;

class TableContext {
  public:
    // Splits ":Alias:Name" or "Name" into directory and name; fails on an unknown alias.
    virtual std::pair<std::filesystem::path, std::string> resolveName(
        std::string_view spec) const = 0;
    // Where tables opened through this context stay open between cursors; null when each
    // cursor opens its own.
    virtual TableCache* tableCache() const { return nullptr; }
    // Who the records edited through this context are locked for.
    virtual const LockOwner& lockOwner() const { return processLockOwner(); }

  protected:
    ~TableContext() = default;
};

}  // namespace quen
