#include "tests/support/Tables.h"

#include <unistd.h>

#include <fstream>

#include "host/tables/DatabaseAddress.h"
#include "host/tables/Fixtures.h"

namespace quen::testing {

void writeTable(const std::filesystem::path& dir, const std::string& name,
                const std::string& json) {
    // A database has no folder for the fixture text: it goes beside the test's other files.
    std::filesystem::path fixtures = isDatabaseAddress(dir.string())
                                         ? std::filesystem::temp_directory_path() /
                                               ("quen-fixtures-" + std::to_string(::getpid()))
                                         : dir / "fixtures";
    std::filesystem::create_directories(fixtures);
    std::filesystem::path file = fixtures / (name + ".json");
    std::ofstream(file) << json;
    buildTable(file, dir);
}

}  // namespace quen::testing
