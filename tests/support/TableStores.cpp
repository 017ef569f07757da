#include "tests/support/TableStores.h"

#include <cstdlib>
#include <pqxx/pqxx>
#include <random>

namespace quen::testing {

std::string storeName(const ::testing::TestParamInfo<Store>& info) {
    return info.param == Store::Sqlite ? "Sqlite" : "Postgres";
}

StoreUnderTest::StoreUnderTest(Store store, std::filesystem::path folder) : store_(store) {
    if (store == Store::Sqlite) {
        where_ = std::move(folder);
        return;
    }
    const char* server = std::getenv("QUEN_TEST_POSTGRES");
    if (!server || !*server) return;
    server_ = server;
    std::random_device random;
    schema_ = "quen_test_" + std::to_string(random()) + std::to_string(random());
    pqxx::connection conn(server_);
    pqxx::nontransaction n(conn);
    n.exec("CREATE SCHEMA " + conn.quote_name(schema_));
    where_ = server_ + (server_.find('?') == std::string::npos ? "?" : "&") +
             "options=-csearch_path%3D" + schema_;
}

StoreUnderTest::~StoreUnderTest() {
    if (schema_.empty()) return;
    try {
        pqxx::connection conn(server_);
        pqxx::nontransaction n(conn);
        n.exec("DROP SCHEMA " + conn.quote_name(schema_) + " CASCADE");
    } catch (const std::exception& e) {
        ADD_FAILURE() << "the test schema " << schema_ << " cannot be dropped: " << e.what();
    }
}

}  // namespace quen::testing
