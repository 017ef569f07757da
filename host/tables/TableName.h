#pragma once
// Table names: ":Alias:Name", ":Alias:Name.DB" or "Name" (the default alias) name one SQLite
// file "<Name>.db" in the alias directory, letter case ignored. Inside the file the table
// is the SQLite table kDataTable. An alias that names a database (AliasTarget.h) names its
// tables there instead.
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/tables/TableContext.h"

namespace quen {

inline constexpr std::string_view kTableExtension = ".db";
inline constexpr std::string_view kDataTable = "data";

struct TablePath {
    std::filesystem::path file;  // the one file the name resolves to
    std::string name;            // the table's name without alias and extension, as asked
    // The kept listing the file was found in, 0 for none. The same number again means that no
    // entry of the directory changed in between: the path still names the same file.
    std::uint64_t listing = 0;
    // For a table kept in a database instead, the database (and file is empty).
    std::optional<DatabaseUrl> database;
};

// What resolving names read of alias directories: each directory's files, kept while the
// directory is unchanged (by its modification time), so that a name resolves again without
// listing it.
class FolderListings {
  public:
    struct Entry {
        std::filesystem::path path;
        std::string name;  // the file's name alone, as the path ends
        bool plain;        // a plain file, not a link or anything else
    };
    // The directory's entries; fails as resolveTable does when it cannot be read.
    const std::vector<Entry>& entries(const std::filesystem::path& dir, std::string_view spec);
    // The number of the listing entries() last gave for dir, while it can be kept; else 0.
    std::uint64_t serial(const std::filesystem::path& dir) const;

  private:
    struct Listing {
        std::filesystem::file_time_type modified;
        bool settled;          // listed long enough after its last change to be kept
        std::uint64_t serial;  // one for each listing kept, never again
        std::vector<Entry> entries;
    };
    std::map<std::filesystem::path, Listing> listings_;
    std::uint64_t listed_ = 0;
};

// Resolves a table name to its file. Fails, naming the table and why, on an unknown alias,
// a name that would reach outside the alias directory, no matching file, or more than one.
// With kept, the directories are listed only when they changed.
TablePath resolveTable(const TableContext& context, std::string_view spec,
                       FolderListings* kept = nullptr);

// "<name>.db": the file a table of that name is kept in.
std::string tableFileName(std::string_view name);

}  // namespace quen
