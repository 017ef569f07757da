/*
 * Gives a table test its place to work in and lets it run SQL on the tables over a separate
 * connection. For SQLite that place is the given folder; for PostgreSQL prepare() creates a
 * randomly named schema and puts it into the connection URL, so that later connections find their
 * tables there. The destructor drops that schema again through the plain server URL.
 */
#include "tests/support/TableStores.h"

#include <sqlite3.h>

#include <pqxx/pqxx>
#include <random>

#include "tests/support/Postgres.h"

namespace quen::testing {

std::string storeName(const ::testing::TestParamInfo<Store>& info) {
    return info.param == Store::Sqlite ? "Sqlite" : "Postgres";
}

StoreUnderTest::StoreUnderTest(Store store, std::filesystem::path folder)
    : store_(store), folder_(std::move(folder)) {}

void StoreUnderTest::prepare() {
    if (!text_.empty()) return;  // ready already: a test that sets up again keeps its tables
    if (store_ == Store::Sqlite) {
        where_ = folder_;
        text_ = folder_.string();
        return;
    }
    testPostgresUrl(server_);
    // text_ stays empty here, so available() is false, and the destructor finds no schema to drop.
    if (server_.empty()) return;
    std::random_device random;
    schema_ = "quen_test_" + std::to_string(random()) + std::to_string(random());
    pqxx::connection conn(DatabaseUrl::parse(server_).connectionString());
    pqxx::nontransaction n(conn);
    n.exec("CREATE SCHEMA " + conn.quote_name(schema_));
    // The parameter joins with "&" if the URL already has a "?"; %3D is the encoded equals sign
    // within the option's value.
    text_ = server_ + (server_.find('?') == std::string::npos ? "?" : "&") +
            "options=-csearch_path%3D" + schema_;
    where_ = DatabaseUrl::parse(text_);
}

void StoreUnderTest::runElsewhere(const std::string& table, std::string sql) const {
    std::string name = store_ == Store::Sqlite ? "data" : "\"" + table + "\"";
    for (std::size_t at; (at = sql.find("{T}")) != std::string::npos;) sql.replace(at, 3, name);
    if (store_ == Store::Postgres) {
        pqxx::connection conn(std::get<DatabaseUrl>(where_).connectionString());
        pqxx::nontransaction(conn).exec(sql);
        return;
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((folder_ / (table + ".db")).c_str(), &db), SQLITE_OK);
    char* err = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err), SQLITE_OK) << err;
    sqlite3_free(err);
    sqlite3_close(db);
}

StoreUnderTest::~StoreUnderTest() {
    if (schema_.empty()) return;
    // An exception leaving a destructor would end the whole test program, so a failed drop becomes
    // a test failure instead.
    try {
        pqxx::connection conn(DatabaseUrl::parse(server_).connectionString());
        pqxx::nontransaction n(conn);
        n.exec("DROP SCHEMA " + conn.quote_name(schema_) + " CASCADE");
    } catch (const std::exception& e) {
        ADD_FAILURE() << "the test schema " << schema_ << " cannot be dropped: " << e.what();
    }
}

}  // namespace quen::testing
