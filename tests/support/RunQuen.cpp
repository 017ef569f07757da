/*
 * Runs the program through the shell with its three standard streams tied to files in a temporary
 * folder, then reads the output files back into an Outcome.
 */
#include "tests/support/RunQuen.h"

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>

#include "tests/support/ShippedData.h"
#include "tests/support/TempFolder.h"

namespace quen {

namespace fs = std::filesystem;

std::string readAll(const fs::path& file) {
    // A file that cannot be opened reads as empty text.
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

Outcome runQuen(const std::vector<std::string>& args, const fs::path& dir,
                const std::string& input) {
    const testing::TempFolder out("cli");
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
    // std::system returns a wait status, not the exit code: on Linux an exit with 2 arrives as
    // 512, and WEXITSTATUS takes the 2 out. A shell ended by a signal gives -1.
    Outcome outcome{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, readAll(out / "out"),
                    readAll(out / "err")};
    return outcome;
}

}  // namespace quen
