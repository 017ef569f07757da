#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "fuzz/Entries.h"

namespace quen {
namespace {

namespace fs = std::filesystem;

// Every input that once crashed a fuzz target is kept in tests/fuzz/crashes/<target>/ and
// goes through the same entry point here: it must now be handled as a clear error (or
// accepted), never crash, hang or trip a sanitizer.
TEST(CrashInputs, KeptInputsNoLongerCrash) {
    for (const auto& entry : fuzz::entries()) {
        fs::path dir = fs::path(QUEN_SOURCE_DIR) / "tests/fuzz/crashes" / entry.target;
        if (!fs::is_directory(dir)) continue;
        for (const auto& file : fs::directory_iterator(dir)) {
            SCOPED_TRACE(file.path().string());
            std::ifstream in(file.path(), std::ios::binary);
            std::stringstream text;
            text << in.rdbuf();
            entry.feed(text.str());
        }
    }
}

}  // namespace
}  // namespace quen
