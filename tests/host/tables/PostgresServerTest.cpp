// The throwaway server that the tests run beside: reachable, private, and taking values
// as bound parameters through the client library.
#include <gtest/gtest.h>

#include <optional>
#include <pqxx/pqxx>
#include <string>
#include <vector>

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

}  // namespace
}  // namespace quen
