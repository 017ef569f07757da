/*
 * Builds a throwaway PostgreSQL cluster by running the server's own programs through the shell.
 * start() makes the folder, runs initdb, writes the settings, starts the server and creates the
 * database, in that order, and url_ is set only after the last of these. The other methods work on
 * the same folder through pg_ctl, and the destructor removes it.
 */
#include "tests/support/PostgresCluster.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "tests/support/Postgres.h"

namespace quen::testing {

namespace {

// The newest server's programs, as scripts/with-postgres finds them.
std::string serverBinaries() {
    std::string newest;
    std::error_code ec;
    // With ec given, a missing folder yields an empty loop instead of an exception, and start()
    // reports the empty result.
    for (const auto& version : std::filesystem::directory_iterator("/usr/lib/postgresql", ec)) {
        auto bin = version.path() / "bin";
        if (std::filesystem::exists(bin / "initdb") && bin.string() > newest) newest = bin.string();
    }
    return newest;
}

// The superuser is named after the user running the test, so that it needs no password.
std::string userName() {
    const passwd* entry = ::getpwuid(::geteuid());
    return entry ? entry->pw_name : std::to_string(::geteuid());
}

}  // namespace

bool PostgresCluster::run(const std::string& program, const std::string& args) const {
    // initdb and the server refuse to run as root, so a root run switches to the postgres user.
    // The redirection stays with the outer shell, which opens the log as the test's user.
    std::string as = ::geteuid() == 0 ? "runuser -u postgres -- " : "";
    std::string command = "cd '" + root_.string() + "' && " + as + "'" + bindir_ + "/" + program +
                          "' " + args + " >>'" + (root_ / "commands.log").string() + "' 2>&1";
    return std::system(command.c_str()) == 0;
}

bool PostgresCluster::start() {
    std::string shared;
    testPostgresUrl(shared);
    // The shared URL only tells whether this run has PostgreSQL; the cluster never connects to it.
    if (shared.empty()) return false;
    bindir_ = serverBinaries();
    if (bindir_.empty()) {
        ADD_FAILURE() << "the PostgreSQL server's programs are not installed";
        return false;
    }
    char folder[] = "/tmp/quen-pg-own.XXXXXX";
    if (!::mkdtemp(folder)) {
        ADD_FAILURE() << "no folder for the cluster";
        return false;
    }
    root_ = folder;
    // mkdtemp makes the folder accessible to its owner alone, so the postgres user could not enter
    // it without this.
    if (::geteuid() == 0 &&
        std::system(("chown postgres: '" + root_.string() + "'").c_str()) != 0) {
        ADD_FAILURE() << "the cluster's folder cannot be given to the postgres user";
        return false;
    }
    const std::string data = (root_ / "data").string();
    const std::string user = userName();
    if (!run("initdb",
             "-D '" + data + "' -U '" + user + "' --auth=trust -E UTF8 --locale=C --no-sync")) {
        ADD_FAILURE() << "initdb failed; see " << root_ / "commands.log";
        return false;
    }
    {
        // Appended settings override earlier ones, as the last entry for a name counts. An empty
        // listen_addresses turns TCP off and leaves the Unix socket. The enclosing block closes
        // the file before the server reads it.
        std::ofstream conf(root_ / "data" / "postgresql.conf", std::ios::app);
        conf << "listen_addresses = ''\nunix_socket_directories = '" << root_.string()
             << "'\nfsync = off\nsynchronous_commit = off\nfull_page_writes = off\n"
                "shared_buffers = 16MB\nmax_connections = 20\n";
    }
    resume();
    if (!run("createdb", "-h '" + root_.string() + "' -U '" + user + "' quen_test")) {
        ADD_FAILURE() << "the test database cannot be made; see " << root_ / "commands.log";
        return false;
    }
    // No host stands between the slashes; libpq takes a host parameter that begins with a slash as
    // the socket's folder.
    url_ = "postgresql:///quen_test?host=" + root_.string() + "&user=" + user;
    // resume() returns nothing and reports a failed start only as a test failure, which this picks
    // up.
    return !::testing::Test::HasFailure();
}

void PostgresCluster::stop() {
    if (!run("pg_ctl", "-D '" + (root_ / "data").string() + "' -m fast -w stop"))
        ADD_FAILURE() << "the server did not stop; see " << root_ / "commands.log";
}

void PostgresCluster::resume() {
    if (!run("pg_ctl", "-D '" + (root_ / "data").string() + "' -l '" +
                           (root_ / "server.log").string() + "' -w -t 30 start"))
        ADD_FAILURE() << "the server did not start; see " << root_ / "server.log";
}

void PostgresCluster::restart() {
    if (!run("pg_ctl", "-D '" + (root_ / "data").string() + "' -l '" +
                           (root_ / "server.log").string() + "' -m fast -w -t 30 restart"))
        ADD_FAILURE() << "the server did not restart; see " << root_ / "server.log";
}

PostgresCluster::~PostgresCluster() {
    if (root_.empty()) return;
    // The server keeps this file while it runs, so a cluster already stopped is left alone. An
    // immediate stop skips the final checkpoint, which is no loss as the data is deleted next.
    if (std::filesystem::exists(root_ / "data" / "postmaster.pid"))
        run("pg_ctl", "-D '" + (root_ / "data").string() + "' -m immediate -w stop");
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
}

}  // namespace quen::testing
