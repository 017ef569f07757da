// scripts/setup on a machine whose package tools are stand-ins: which Debian packages it
// asks apt-get for, with Node.js and npm on the PATH or not.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace quen {
namespace {

namespace fs = std::filesystem;

void writeScript(const fs::path& file, const std::string& body) {
    std::ofstream(file) << "#!/bin/sh\n" << body;
    fs::permissions(file, fs::perms::owner_all);
}

std::string readAll(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs a copy of the script with a PATH of stand-ins: dpkg-query reports every package
// installed except nodejs and npm, apt-get notes its arguments, and node and npm are there
// as asked. Returns the exit status; the apt-get lines go to aptLog.
int runSetup(const fs::path& dir, bool node, bool npm, std::string& aptLog) {
    const fs::path bin = dir / "bin", repo = dir / "repo";
    fs::create_directories(bin);
    fs::create_directories(repo / "scripts");
    fs::copy_file(fs::path(QUEN_SOURCE_DIR) / "scripts" / "setup", repo / "scripts" / "setup");
    for (const char* tool : {"bash", "dirname", "grep", "env"})
        fs::create_symlink(fs::path("/usr/bin") / tool, bin / tool);
    writeScript(bin / "dpkg-query",
                "for a; do p=$a; done\n"
                "case $p in nodejs|npm) echo 'unknown ok not-installed';; "
                "*) echo 'install ok installed';; esac\n");
    writeScript(bin / "id", "echo 0\n");
    writeScript(bin / "apt-get", "echo \"$@\" >> " + (dir / "apt.log").string() + "\n");
    if (node) writeScript(bin / "node", "exit 0\n");
    if (npm) writeScript(bin / "npm", "exit 0\n");
    const std::string command = "PATH=" + bin.string() + " /usr/bin/bash " +
                                (repo / "scripts" / "setup").string() + " >/dev/null 2>&1";
    int status = std::system(command.c_str());
    aptLog = readAll(dir / "apt.log");
    return status;
}

TEST(Setup, InstallsNodeAndNpmThroughAptGetWhenThePathLacksThem) {
    struct Case {
        const char* name;
        bool node, npm;
        const char* aptLog;
    } cases[] = {
        {"both on the path", true, true, ""},
        {"neither", false, false, "update -qq\ninstall -y -qq nodejs npm\n"},
        {"node without npm", true, false, "update -qq\ninstall -y -qq nodejs npm\n"},
    };
    int run = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path dir =
            fs::path(::testing::TempDir()) /
            ("quen-setup-" + std::to_string(getpid()) + "-" + std::to_string(++run));
        fs::remove_all(dir);
        std::string aptLog;
        EXPECT_EQ(runSetup(dir, c.node, c.npm, aptLog), 0);
        EXPECT_EQ(aptLog, c.aptLog);
        fs::remove_all(dir);
    }
}

}  // namespace
}  // namespace quen
