#include "tests/support/ShippedData.h"

#include <string>
#include <system_error>

namespace quen::testing {

namespace fs = std::filesystem;

void copyShippedData(const fs::path& dir) {
    const fs::path from = QUEN_DATA_DIR;
    fs::create_directories(dir);
    for (auto it = fs::recursive_directory_iterator(from); it != fs::recursive_directory_iterator();
         ++it) {
        // Relative by the names alone: resolving the path would look at a file that may
        // be gone by then.
        const fs::path to = dir / it->path().lexically_relative(from);
        const std::string name = it->path().filename().string();
        std::error_code ec;
        if (it->is_directory(ec)) {
            fs::create_directories(to);
        } else if (!name.ends_with("-wal") && !name.ends_with("-shm") &&
                   !name.ends_with("-journal")) {
            fs::copy_file(it->path(), to, fs::copy_options::overwrite_existing, ec);
            if (ec && ec != std::errc::no_such_file_or_directory)
                throw fs::filesystem_error("cannot copy the shipped file", it->path(), to, ec);
        }
    }
}

}  // namespace quen::testing
