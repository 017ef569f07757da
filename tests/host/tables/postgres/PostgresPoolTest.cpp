// Desktops on threads of their own sharing the process's pool of connections to a database:
// more desktops than the pool lends connections, all reading at once, each getting its own
// answers, while one of them holds a record lock on a connection the pool lends to nobody. CI
// runs it built with ThreadSanitizer, beside the many sessions, which must find nothing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <pqxx/pqxx>
#include <string>
#include <thread>
#include <vector>

#include "host/core/Failure.h"
#include "host/tables/DatabaseUrl.h"
#include "host/tables/postgres/PostgresConnection.h"
#include "host/tables/postgres/PostgresPool.h"
#include "tests/support/Postgres.h"

namespace quen {
namespace {

using namespace std::chrono_literals;

constexpr int kDesktops = 8;
constexpr std::size_t kLent = 2;
constexpr int kReads = 150;

class PostgresPoolTest : public ::testing::Test {
  protected:
    void SetUp() override {
        testing::testPostgresUrl(url);
        if (url.empty()) return;
        // A name of this process's own, so that the server's count is of this pool alone.
        name = "pool_" + std::to_string(::getpid());
        database = DatabaseUrl::parse(url + "&application_name=" + name).connectionString();
        PostgresPool::setReaders(kLent);
    }
    void TearDown() override { PostgresPool::setReaders(0); }

    int serverConnections() const {
        pqxx::connection admin(DatabaseUrl::parse(url).connectionString());
        return pqxx::nontransaction(admin)
            .exec_params1("SELECT count(*) FROM pg_stat_activity WHERE application_name = $1",
                          name)[0]
            .as<int>();
    }

    std::string url;
    std::string name;
    std::string database;
};

TEST_F(PostgresPoolTest, MoreDesktopsThanConnectionsReadAtOnceAndNoneTakesAnothersLock) {
    if (url.empty()) return;
    const PostgresConnection::LockKey record{4711, 42};
    const auto [table, id] = PostgresConnection::advisoryKey(record);
    const std::string tableText = std::to_string(table);
    const std::string idText = std::to_string(id);

    // The editor: a lock taken in a transaction, held past its commit.
    PostgresConnection editor(database);
    std::uint64_t tx = editor.begin();
    ASSERT_TRUE(editor
                    .exec("SELECT pg_try_advisory_lock($1::int, $2::int)",
                          {tableText.c_str(), idText.c_str()})[0][0]
                    .as<bool>());
    editor.took(record);
    editor.commit(tx);
    ASSERT_TRUE(editor.keepsOwn()) << "a lock holder keeps its connection";

    std::atomic<int> wrong{0};
    std::atomic<int> tookTheLock{0};
    std::atomic<int> mostConnections{0};
    std::atomic<bool> reading{true};
    std::thread counter([&] {
        while (reading) {
            int now = serverConnections();
            int most = mostConnections.load();
            while (now > most && !mostConnections.compare_exchange_weak(most, now)) {
            }
            std::this_thread::sleep_for(2ms);
        }
    });
    std::vector<std::thread> desktops;
    for (int d = 0; d < kDesktops; ++d)
        desktops.emplace_back([&, d] {
            PostgresConnection mine(database);
            for (int i = 0; i < kReads; ++i) {
                const std::string a = std::to_string(d);
                const std::string b = std::to_string(i);
                try {
                    auto r = mine.exec("SELECT $1::int * 1000 + $2::int, pg_sleep(0.0005)",
                                       {a.c_str(), b.c_str()});
                    if (r[0][0].as<int>() != d * 1000 + i) ++wrong;
                    // Asked as another desktop asks whether someone else holds a record's lock.
                    if (i % 10 == 0 &&
                        !mine.exec("SELECT CASE WHEN pg_try_advisory_lock($1::int, $2::int) THEN"
                                   " NOT pg_advisory_unlock($1::int, $2::int) ELSE true END",
                                   {tableText.c_str(), idText.c_str()})[0][0]
                             .as<bool>())
                        ++tookTheLock;
                } catch (const std::exception& e) {
                    ++wrong;
                    ADD_FAILURE() << "desktop " << d << ": " << e.what();
                }
            }
            if (mine.keepsOwn()) ++wrong;
        });
    for (auto& t : desktops) t.join();
    reading = false;
    counter.join();

    EXPECT_EQ(wrong, 0) << "every desktop read its own answers";
    EXPECT_EQ(tookTheLock, 0) << "no desktop was lent the lock holder's connection";
    EXPECT_GE(mostConnections, 2);
    EXPECT_LE(mostConnections, static_cast<int>(kLent) + 1)
        << "the pool's lent connections and the editor's own";
    // Given back, the lock leaves the connection, which serves the others from then on.
    ASSERT_TRUE(editor
                    .exec("SELECT pg_advisory_unlock($1::int, $2::int)",
                          {tableText.c_str(), idText.c_str()})[0][0]
                    .as<bool>());
    EXPECT_TRUE(editor.gaveBack(record));
    EXPECT_FALSE(editor.keepsOwn());
    PostgresConnection other(database);
    EXPECT_FALSE(other
                     .exec("SELECT CASE WHEN pg_try_advisory_lock($1::int, $2::int) THEN NOT"
                           " pg_advisory_unlock($1::int, $2::int) ELSE true END",
                           {tableText.c_str(), idText.c_str()})[0][0]
                     .as<bool>());
}

// A connection given back that may still hold a lock of its holder's (a statement that would
// have let it go failed) is closed, never lent: the server lets the lock go with it.
TEST_F(PostgresPoolTest, AConnectionThatMayHoldALockIsClosedNotLent) {
    if (url.empty()) return;
    PostgresPool pool(database, kLent);
    auto kept = pool.keep();
    pqxx::nontransaction(kept->connection()).exec("SELECT pg_advisory_lock(4711, 43)");
    pool.giveBack(std::move(kept), false, false);
    for (int i = 0; i < 200 && serverConnections() > 0; ++i) std::this_thread::sleep_for(10ms);
    EXPECT_EQ(serverConnections(), 0);
    auto lent = pool.borrow();
    EXPECT_TRUE(pqxx::nontransaction(lent->connection())
                    .exec("SELECT pg_try_advisory_lock(4711, 43)")[0][0]
                    .as<bool>())
        << "the lock went with its connection";
    pool.giveBack(std::move(lent), true, false);
}

}  // namespace
}  // namespace quen
