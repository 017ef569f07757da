#pragma once
// One connection to a PostgreSQL database, shared by every table that one desktop opened
// there: their statements, the one transaction the client library lets a connection have open
// at a time, the record locks it holds (the server ties advisory locks to the connection, so
// they end with it); the change notices come through the process's listener of the database. A
// connection that breaks is dropped, its locks with it; the next use opens a new one. What the
// break cannot have let take effect runs again at once on the new one: a read outside a
// transaction, and the start of one.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <pqxx/pqxx>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace quen {

class PostgresListener;

// Every post and delete sends a notice on it, naming its table.
inline constexpr const char* kChangeChannel = "quen_tables";

class PostgresConnection {
  public:
    explicit PostgresConnection(std::string connectionString);
    ~PostgresConnection();
    PostgresConnection(const PostgresConnection&) = delete;
    PostgresConnection& operator=(const PostgresConnection&) = delete;

    // The open connection, opened now when it never was or was dropped, with what reached its
    // socket read unless a transaction is open; throws the client library's error when the
    // server cannot be reached or the connection broke.
    pqxx::connection_base& open();
    // After an error of the client library: whether the connection is gone (the error says so,
    // or the connection does), in which case it is dropped, with its transaction and its locks.
    bool droppedIfBroken(const pqxx::failure& error);

    // Runs a statement with its parameters (null for NULL), inside the open transaction if
    // there is one. A query or a write is prepared on the connection at its first run, so that
    // the server plans it once. A read outside a transaction whose connection broke (as at a
    // restart of the server) runs once more on a new connection.
    pqxx::result exec(const std::string& sql, const std::vector<const char*>& params);
    // Forgets the statements prepared on the connection, for a table that may have been built
    // anew since they were planned.
    void forgetPrepared();

    // Begins a transaction and returns its number, or 0 when one is open already (the new one
    // joins it); on a connection found broken, it begins on a new one. Commit and rollback end the
    // transaction of that number; a commit fails when it is no longer open, as when its connection
    // was dropped meanwhile.
    std::uint64_t begin();
    bool inTransaction() const { return tx_.has_value(); }
    void commit(std::uint64_t transaction);
    void rollback(std::uint64_t transaction);

    // How many notices of writes to the table (by its payload) reached the process's listener
    // of the database (PostgresListener::changesOf); it never waits.
    std::int64_t changesOf(const std::string& payload);

    // The record locks held through the connection, each a table's oid and a record's number.
    // One taken inside a transaction is given back at its rollback, with what it wrote there.
    using LockKey = std::pair<std::int64_t, std::int64_t>;
    bool holds(const LockKey& lock) const { return locks_.contains(lock); }
    void took(const LockKey& lock);
    // Forgets the lock; false when it was not held (never taken, or gone with a connection that
    // broke).
    bool gaveBack(const LockKey& lock);
    // The two 32-bit numbers that the server's lock functions take for the lock: the low 32
    // bits of each.
    static std::pair<std::int32_t, std::int32_t> advisoryKey(const LockKey& lock);

  private:
    bool broken(const pqxx::failure& error) const;
    pqxx::result execOnce(const std::string& sql, const std::vector<const char*>& params);
    void drop();
    void giveBackTakenInTransaction();

    std::string connectionString_;
    std::shared_ptr<PostgresListener> listener_;
    std::optional<pqxx::connection> conn_;
    std::optional<pqxx::work> tx_;
    std::uint64_t txNumber_ = 0;  // of tx_, when open
    std::uint64_t txMade_ = 0;
    std::unordered_map<std::string, std::string> prepared_;  // statement names by their SQL
    std::uint64_t preparedMade_ = 0;
    std::set<LockKey> locks_;
    std::vector<LockKey> takenInTransaction_;
};

// The connections one desktop holds: one to each database it opened tables of (with the owner
// its records are locked for), shared by all those tables and kept while any of them is.
class PostgresConnections {
  public:
    std::shared_ptr<PostgresConnection> to(const std::string& connectionString,
                                           const std::string& owner);

  private:
    std::map<std::string, std::weak_ptr<PostgresConnection>> open_;
};

}  // namespace quen
