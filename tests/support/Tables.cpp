#include "tests/support/Tables.h"

#include <fstream>

#include "host/tables/Fixtures.h"

namespace quen::testing {

void writeTable(const std::filesystem::path& dir, const std::string& name,
                const std::string& json) {
    std::filesystem::path fixtures = dir / "fixtures";
    std::filesystem::create_directories(fixtures);
    std::filesystem::path file = fixtures / (name + ".json");
    std::ofstream(file) << json;
    buildTable(file, dir);
}

}  // namespace quen::testing
