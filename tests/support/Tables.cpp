#include "tests/support/Tables.h"

#include <unistd.h>

#include <fstream>

#include "host/tables/Fixtures.h"

namespace quen::testing {

void writeTable(const AliasTarget& target, const std::string& name, const std::string& json) {
    // A database has no folder for the fixture text: it goes beside the test's other files.
    const auto* dir = std::get_if<std::filesystem::path>(&target);
    std::filesystem::path fixtures = dir ? *dir / "fixtures"
                                         : std::filesystem::temp_directory_path() /
                                               ("quen-fixtures-" + std::to_string(::getpid()));
    std::filesystem::create_directories(fixtures);
    std::filesystem::path file = fixtures / (name + ".json");
    std::ofstream(file) << json;
    buildTable(file, target);
}

}  // namespace quen::testing
