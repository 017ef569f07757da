/*
 * Makes a folder with mkdtemp and removes it, contents included, on destruction.
 */
#include "tests/support/TempFolder.h"

#include <stdlib.h>

#include <cerrno>
#include <system_error>

namespace quen::testing {

namespace fs = std::filesystem;

TempFolder::TempFolder(const std::string& name) {
    std::string pattern = (fs::temp_directory_path() / ("quen-" + name + "-XXXXXX")).string();
    // mkdtemp writes the final name over the X's in pattern itself.
    if (!::mkdtemp(pattern.data()))
        throw std::system_error(errno, std::generic_category(), "cannot make " + pattern);
    path_ = pattern;
}

TempFolder::~TempFolder() {
    // Keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

}  // namespace quen::testing
