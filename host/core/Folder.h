#pragma once
// The entries of a folder, each as it stands when looked at. Files come and go while a
// folder is listed (SQLite makes and removes its side files as other connections write),
// so an entry gone by the time it is looked at is left out: it neither ends the listing
// nor fails it.
#include <filesystem>
#include <system_error>
#include <vector>

namespace quen {

struct FolderEntry {
    std::filesystem::path path;
    bool link = false;         // a symbolic link, whatever it leads to
    bool regularFile = false;  // a plain file, or a link to one
};

// The entries of dir in the order the system lists them; ec says why dir itself cannot be
// read, with the entries read until then.
std::vector<FolderEntry> listFolder(const std::filesystem::path& dir, std::error_code& ec);

}  // namespace quen
