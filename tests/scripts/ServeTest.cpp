// scripts/serve with stand-ins for scripts/setup, cmake and the built program: what it asks
// cmake to build before it serves.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/RunQuen.h"

namespace quen {
namespace {

namespace fs = std::filesystem;

void writeScript(const fs::path& file, const std::string& body) {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << "#!/bin/sh\n" << body;
    fs::permissions(file, fs::perms::owner_all);
}

TEST(Serve, BuildsOnlyTheProgramAndItsQuenDirectoryThenServes) {
    const fs::path dir =
        fs::path(::testing::TempDir()) / ("quen-serve-" + std::to_string(getpid()));
    fs::remove_all(dir);
    const fs::path bin = dir / "bin", repo = dir / "repo", log = dir / "calls.log";
    fs::create_directories(bin);
    fs::create_directories(repo / "scripts");
    for (const char* script : {"serve", "build"})
        fs::copy_file(fs::path(QUEN_SOURCE_DIR) / "scripts" / script, repo / "scripts" / script);
    writeScript(repo / "scripts" / "setup", "echo setup >> " + log.string() + "\n");
    writeScript(repo / "build" / "quen", "echo quen \"$@\" >> " + log.string() + "\n");
    writeScript(bin / "cmake", "echo cmake \"$@\" >> " + log.string() + "\n");
    for (const char* tool : {"bash", "dirname", "nproc"})
        fs::create_symlink(fs::path("/usr/bin") / tool, bin / tool);

    // Variables set by the caller's own build would change what is built, so env clears them. The
    // fixed parallel level of 3 gives the "-j 3" expected below, whatever machine runs the test.
    const std::string command =
        "env -u QUEN_BUILD_DIR -u QUEN_BUILD_TARGETS "
        "CMAKE_BUILD_PARALLEL_LEVEL=3 PATH=" +
        bin.string() + " /usr/bin/bash " + (repo / "scripts" / "serve").string() +
        " --port 8080 >/dev/null 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(readAll(log),
              "setup\n"
              "cmake -S . -B build -G Ninja\n"
              "cmake --build build -j 3 --target quen --target quen_data\n"
              "quen serve --port 8080\n");
    fs::remove_all(dir);
}

}  // namespace
}  // namespace quen
