#include "host/core/Folder.h"

namespace quen {

namespace {

bool gone(const std::error_code& ec) {
    return ec == std::errc::no_such_file_or_directory || ec == std::errc::not_a_directory;
}

}  // namespace

std::vector<FolderEntry> listFolder(const std::filesystem::path& dir, std::error_code& ec) {
    std::vector<FolderEntry> entries;
    for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        // Each look has an error of its own: the listing's says only whether it goes on.
        std::error_code look;
        const std::filesystem::file_status own = it->symlink_status(look);
        if (look || !std::filesystem::exists(own)) continue;
        FolderEntry entry{it->path(), std::filesystem::is_symlink(own), false};
        std::filesystem::file_status kind = own;
        if (entry.link) {
            kind = it->status(look);
            // A link to nothing is still a link: it is listed as leading nowhere.
            if (look && !gone(look)) continue;
        }
        entry.regularFile = std::filesystem::is_regular_file(kind);
        entries.push_back(std::move(entry));
    }
    return entries;
}

}  // namespace quen
