#include "tests/support/RunQuen.h"

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>

#include "tests/support/ShippedData.h"

namespace quen {

namespace fs = std::filesystem;

std::string readAll(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

Outcome runQuen(const std::vector<std::string>& args, const fs::path& dir,
                const std::string& input) {
    std::random_device rd;
    fs::path out = fs::temp_directory_path() / ("quen-cli-" + std::to_string(rd()));
    fs::create_directories(out);
    // A Quen directory of its own, which the run may write to; --alias Quen=... still wins.
    testing::copyShippedData(out / "quen-data");
    std::string command;
    if (!dir.empty()) command = "cd '" + dir.string() + "' && ";
    command += "QUEN_DIR='" + (out / "quen-data").string() + "' '" + QUEN_PROGRAM + "'";
    for (const auto& a : args) command += " '" + a + "'";
    std::ofstream(out / "in", std::ios::binary) << input;
    command += " >'" + (out / "out").string() + "' 2>'" + (out / "err").string() + "' <'" +
               (out / "in").string() + "'";
    int raw = std::system(command.c_str());
    Outcome outcome{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, readAll(out / "out"),
                    readAll(out / "err")};
    fs::remove_all(out);
    return outcome;
}

}  // namespace quen
