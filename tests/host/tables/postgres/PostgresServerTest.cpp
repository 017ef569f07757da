// The throwaway server that the tests run beside: reachable, private, and taking values
// as bound parameters through the client library.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <pqxx/pqxx>
#include <string>
#include <vector>

#include "host/tables/DatabaseUrl.h"
#include "tests/support/Postgres.h"

namespace quen {
namespace {

class PostgresServer : public ::testing::Test {
  protected:
    void SetUp() override { testing::testPostgresUrl(url); }
    std::string url;
};

TEST_F(PostgresServer, BoundValuesComeBackAsWritten) {
    // Values that would break a statement they were pasted into.
    const std::vector<std::optional<std::string>> values = {"plain",
                                                            "O'Brien'); DROP TABLE notes; --",
                                                            "back\\slash $1 \"quoted\"",
                                                            "Grüße, 東京",
                                                            "",
                                                            std::nullopt};
    pqxx::connection connection(url);
    pqxx::work work(connection);
    // A temporary table is the connection's own, so parallel tests never meet.
    work.exec0("CREATE TEMPORARY TABLE notes (id integer PRIMARY KEY, body text)");
    const std::string insert = "INSERT INTO notes (id, body) VALUES ($1, $2)";
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (values[i]) {
            work.exec_params0(insert, static_cast<int>(i), *values[i]);
        } else {
            work.exec_params0(insert, static_cast<int>(i), nullptr);
        }
    }
    pqxx::result rows = work.exec("SELECT id, body FROM notes ORDER BY id");
    ASSERT_EQ(rows.size(), values.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
        SCOPED_TRACE(values[i].value_or("(null)"));
        EXPECT_EQ(rows[i][0].as<int>(), static_cast<int>(i));
        std::optional<std::string> read;
        if (!rows[i][1].is_null()) read = rows[i][1].c_str();
        EXPECT_EQ(read, values[i]);
    }
    work.commit();
}

TEST_F(PostgresServer, ListensOnItsSocketAlone) {
    pqxx::connection connection(url);
    pqxx::nontransaction work(connection);
    EXPECT_EQ(work.exec1("SHOW listen_addresses")[0].as<std::string>(), "");
    EXPECT_EQ(connection.dbname(), std::string("quen_test"));
}

// A role of the test's own logs in with a password, which reaches libpq from a password
// file that the URL or PGPASSFILE names, from PGPASSWORD, or from the URL itself; without
// one the server refuses.
TEST_F(PostgresServer, APasswordComesFromAFileTheEnvironmentOrTheUrl) {
    ::unsetenv("PGPASSWORD");
    ::unsetenv("PGPASSFILE");
    const std::string role = "quen_password_" + std::to_string(getpid());
    const std::string secret = "se'cr\\et";
    pqxx::connection admin(DatabaseUrl::parse(url).connectionString());
    pqxx::nontransaction work(admin);
    work.exec0("DROP ROLE IF EXISTS " + work.quote_name(role));
    work.exec0("CREATE ROLE " + work.quote_name(role) + " LOGIN PASSWORD " + work.quote(secret));
    std::string socket = *DatabaseUrl::parse(url).parameter("host");
    std::filesystem::path passfile = std::filesystem::temp_directory_path() / (role + ".pgpass");
    {
        std::ofstream out(passfile);
        // host:port:database:user:password, with ":" and "\\" escaped.
        out << "*:*:quen_test:" << role << ":se'cr\\\\et\n";
    }
    std::filesystem::permissions(
        passfile, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    const std::string base = "postgresql:///quen_test?host=" + socket + "&user=" + role;
    auto userOf = [](const std::string& urlText) {
        pqxx::connection connection(DatabaseUrl::parse(urlText).connectionString());
        pqxx::nontransaction w(connection);
        return w.exec1("SELECT current_user")[0].as<std::string>();
    };
    EXPECT_EQ(userOf(base + "&passfile=" + passfile.string()), role);
    EXPECT_EQ(userOf(base + "&password=se'cr%5Cet"), role);
    ::setenv("PGPASSFILE", passfile.c_str(), 1);
    EXPECT_EQ(userOf(base), role);
    ::unsetenv("PGPASSFILE");
    ::setenv("PGPASSWORD", secret.c_str(), 1);
    EXPECT_EQ(userOf(base), role);
    ::unsetenv("PGPASSWORD");
    EXPECT_THROW(userOf(base + "&passfile=" + socket + "/none"), pqxx::broken_connection);
    std::filesystem::remove(passfile);
    work.exec0("DROP ROLE " + work.quote_name(role));
}

}  // namespace
}  // namespace quen
