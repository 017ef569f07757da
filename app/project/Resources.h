#pragma once
// Where the program finds the page, the Quen directory, the design schema and the files of
// a new project.
// Each is looked for from the program's own place, so a build tree and an installed prefix
// (moved or not) work alike:
// first beside the program (the build tree), then the installed layout
// (bin/quen -> share/quen/...), then beside the folder the program is in (a build tree's
// subfolders, such as its benchmarks). An environment variable overrides each.
#include <filesystem>

namespace quen {

// The page: $QUEN_WEB_DIR, else web/ found as above.
std::filesystem::path webDir();
// The Quen directory: $QUEN_DIR, else quen-data/ found as above.
std::filesystem::path defaultQuenDir();
// The design schema that quen check holds designs against: $QUEN_DESIGN_SCHEMA, else
// design.schema.json found as above.
std::filesystem::path designSchemaFile();
// Where CMake finds this program's package (CMAKE_PREFIX_PATH): the build tree the program
// runs from, whose targets are exported too, or else the prefix it is installed in; empty
// when neither is found.
std::filesystem::path packagePrefix();
// The files quen new writes: $QUEN_NEW_PROJECT_DIR, else new-project/ found as above.
std::filesystem::path newProjectDir();

}  // namespace quen
