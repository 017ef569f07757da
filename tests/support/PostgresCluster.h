#pragma once
// A PostgreSQL server of one test's own, for a test that stops or restarts it: a fresh cluster
// in a folder of its own, reachable only through a Unix socket there, as scripts/with-postgres
// makes the run's, so that the other tests on the run's server never notice. Stopped, and its
// folder removed, at its end.
#include <filesystem>
#include <string>

namespace quen::testing {

class PostgresCluster {
  public:
    PostgresCluster() = default;
    ~PostgresCluster();
    PostgresCluster(const PostgresCluster&) = delete;
    PostgresCluster& operator=(const PostgresCluster&) = delete;

    // Makes and starts the cluster with the database quen_test. Where this run has no server,
    // the test is skipped or fails as testPostgresUrl says, and false comes back; a cluster
    // that cannot be made fails the test, false too. Call from SetUp().
    bool start();
    // The database's libpq URL.
    const std::string& url() const { return url_; }

    void stop();     // a fast shutdown: the server ends every connection, as on a restart
    void resume();   // starts the stopped server again
    void restart();  // both, as pg_ctl restart -m fast does

  private:
    // Runs a server program (as the postgres user when run as root); false when it failed.
    bool run(const std::string& program, const std::string& args) const;

    std::filesystem::path root_;
    std::string bindir_;
    std::string url_;
};

}  // namespace quen::testing
