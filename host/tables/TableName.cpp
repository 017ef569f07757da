/*
 * Turns a table name as asked for into the one file, or the database, that keeps the table.
 * resolveTable has the context split off the alias, strips the extension and checks the rest
 * before it reads a folder, then looks for the single entry that matches. The entries come from
 * FolderListings, which answers from memory while a folder's modification time stands and numbers
 * the listings it can keep. It takes no lock, so callers that share one between threads must take
 * turns.
 */
#include "host/tables/TableName.h"

#include <chrono>
#include <system_error>
#include <vector>

#include "host/core/Failure.h"
#include "host/core/Folder.h"
#include "host/core/Name.h"

namespace quen {

namespace {

// The name in quotes, with control characters shown as "\xNN" so that messages stay whole.
std::string inQuotes(std::string_view s) {
    // A tab, for example, comes out as \x09.
    std::string out = "\"";
    for (char c : s) {
        if (static_cast<unsigned char>(c) < 0x20) {
            static const char* hex = "0123456789abcdef";
            out += "\\x";
            out += hex[(c >> 4) & 0xf];
            out += hex[c & 0xf];
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// The name must be longer than the extension, so ".db" alone keeps its text instead of becoming an
// empty name.
bool endsWithExtension(std::string_view name) {
    return name.size() > kTableExtension.size() &&
           sameName(name.substr(name.size() - kTableExtension.size()), kTableExtension);
}

// A plain file name: no path, nothing that climbs, nothing the file system reads specially.
void checkPlainName(std::string_view spec, std::string_view name) {
    if (name.empty()) fail("the table name " + inQuotes(spec) + " names no table");
    for (char c : name)
        if (c == '/' || c == '\\' || c == ':' || c == '\0' || static_cast<unsigned char>(c) < 0x20)
            fail("the table name " + inQuotes(spec) + " would reach outside its alias directory");
    if (name.find("..") != std::string_view::npos || name == ".")
        fail("the table name " + inQuotes(spec) + " would reach outside its alias directory");
}

}  // namespace

std::string tableFileName(std::string_view name) {
    return std::string(name) + std::string(kTableExtension);
}

const std::vector<FolderListings::Entry>& FolderListings::entries(const std::filesystem::path& dir,
                                                                  std::string_view spec) {
    // The time is read before the folder is listed: a change made during the listing then leaves a
    // newer time on the folder, and the next call lists again.
    std::error_code ec;
    auto modified = std::filesystem::last_write_time(dir, ec);
    if (!ec)
        if (auto it = listings_.find(dir);
            it != listings_.end() && it->second.settled && it->second.modified == modified)
            return it->second.entries;
    // The file system stamps times in coarse ticks: a change in the tick of the listing would
    // leave the time as it was. A listing is trusted only once taken well after the last one.
    auto listedAt = std::filesystem::file_time_type::clock::now();
    // A folder changed at 10.0 s and listed at 10.5 s is not settled: it gets serial 0 and is
    // listed again next time. Listed at 12 s, it is kept under a new number, from 1 up.
    bool settled = !ec && listedAt - modified > std::chrono::seconds(1);
    Listing listing{modified, settled, settled ? ++listed_ : 0, {}};
    std::vector<FolderEntry> found = listFolder(dir, ec);
    if (ec)
        fail("the table " + inQuotes(spec) + " cannot be opened: its alias directory " +
             dir.string() + " cannot be read (" + ec.message() + ")");
    for (const FolderEntry& entry : found)
        listing.entries.push_back(
            {entry.path, entry.path.filename().string(), !entry.link && entry.regularFile});
    // The map's nodes stay put, so the reference holds until the same folder is listed again.
    return (listings_[dir] = std::move(listing)).entries;
}

std::uint64_t FolderListings::serial(const std::filesystem::path& dir) const {
    auto it = listings_.find(dir);
    return it == listings_.end() ? 0 : it->second.serial;
}

TablePath resolveTable(const TableContext& context, std::string_view spec, FolderListings* kept) {
    for (char c : spec)
        if (static_cast<unsigned char>(c) < 0x20)
            fail("the table name " + inQuotes(spec) + " would reach outside its alias directory");
    AliasTarget target;
    std::string name;
    try {
        auto resolved = context.resolveTableName(spec);
        target = std::move(resolved.first);
        name = std::move(resolved.second);
    } catch (const Failure& f) {
        fail("the table " + inQuotes(spec) + " cannot be opened: " + f.what());
    }
    // Only one extension goes: "Orders.DB" becomes "Orders", while "a.db.db" becomes "a.db" and is
    // sought as "a.db.db".
    if (endsWithExtension(name)) name.resize(name.size() - kTableExtension.size());
    checkPlainName(spec, name);
    if (const auto* database = std::get_if<DatabaseUrl>(&target)) return {{}, name, 0, *database};
    const auto& dir = std::get<std::filesystem::path>(target);

    std::string want = tableFileName(name);
    std::vector<std::filesystem::path> found;
    // Stands outside the loop because the entries looped over are a reference into it.
    FolderListings fresh;
    for (const auto& entry : (kept ? *kept : fresh).entries(dir, spec)) {
        if (!sameName(entry.name, want)) continue;
        // Only plain files of the directory itself: a link could lead anywhere.
        if (!entry.plain)
            fail("the table " + inQuotes(spec) + " cannot be opened: " + entry.path.string() +
                 " is not a plain file");
        found.push_back(entry.path);
    }
    if (found.empty())
        fail("there is no table " + inQuotes(spec) + ": no file " + want + " in " + dir.string());
    if (found.size() > 1)
        fail("the table " + inQuotes(spec) + " is ambiguous: " + dir.string() + " holds " +
             std::to_string(found.size()) + " files named " + want + " in different letter cases");
    // The serial is asked for after entries() ran, so it belongs to the listing the file was found
    // in.
    return {found.front(), name, kept ? kept->serial(dir) : 0, {}};
}

}  // namespace quen
