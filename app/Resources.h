#pragma once
// Where the program finds the page and the Quen directory. Both are looked for from the
// program's own place, so a build tree and an installed prefix (moved or not) work alike:
// first beside the program (the build tree), then the installed layout
// (bin/quen -> share/quen/...), then beside the folder the program is in (a build tree's
// subfolders, such as its benchmarks). An environment variable overrides each.
#include <filesystem>

namespace quen {

// The page: $QUEN_WEB_DIR, else web/ found as above.
std::filesystem::path webDir();
// The Quen directory: $QUEN_DIR, else quen-data/ found as above.
std::filesystem::path defaultQuenDir();

}  // namespace quen
