/*
 * Finds the program's data files from the place of its own executable. Each public function gives
 * locate an environment variable and a name to look for, except packagePrefix, which needs the
 * package's root and tests the folders itself.
 */
#include "app/project/Resources.h"

#include <cstdlib>
#include <string>
#include <system_error>

namespace quen {

namespace {

namespace fs = std::filesystem;

fs::path programDir() {
    std::error_code ec;
    fs::path program = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::current_path() : program.parent_path();
}

// When nothing is found the installed place is named, so that the error a caller then
// reports says where the folder was expected.
fs::path locate(const char* variable, const std::string& name) {
    // A variable that is set but empty counts as unset; any other value is returned without a
    // check that the path exists.
    if (const char* set = std::getenv(variable); set && *set) return set;
    const fs::path dir = programDir();
    const fs::path installed = (dir / QUEN_SHARE_FROM_BIN / name).lexically_normal();
    std::error_code ec;
    for (const fs::path& candidate : {dir / name, installed, dir.parent_path() / name})
        if (fs::exists(candidate, ec)) return candidate;
    return installed;
}

}  // namespace

fs::path webDir() {
    return locate("QUEN_WEB_DIR", "web");
}

fs::path defaultQuenDir() {
    return locate("QUEN_DIR", "quen-data");
}

fs::path packagePrefix() {
    const fs::path dir = programDir();
    std::error_code ec;
    if (fs::is_regular_file(dir / "QuenConfig.cmake", ec)) return dir;
    const fs::path share = (dir / QUEN_SHARE_FROM_BIN).lexically_normal();
    if (!fs::is_directory(share, ec)) return {};
    // The prefix lies two levels above the share folder: /opt/q/share/quen gives /opt/q.
    return share.parent_path().parent_path();
}

fs::path designSchemaFile() {
    return locate("QUEN_DESIGN_SCHEMA", "design.schema.json");
}

fs::path newProjectDir() {
    return locate("QUEN_NEW_PROJECT_DIR", "new-project");
}

}  // namespace quen
