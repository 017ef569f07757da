#pragma once
// What one desktop asks of a PostgreSQL database, for every table it opened there: its
// statements, the one transaction the client library lets a connection have open at a time,
// the record locks it holds; the change notices come through the process's listener of the
// database. Statements outside a transaction and a lock run on a connection borrowed from the
// process's pool for each; a transaction or a lock keeps one connection of the desktop's own
// until the last of them ends (the server ties advisory locks to the connection, so they end
// with it). A connection that breaks is dropped, its locks with it; the next use takes another.
// What the break cannot have let take effect runs again at once: a read outside a transaction,
// and the start of one.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <pqxx/pqxx>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace quen {

class PostgresLink;
class PostgresListener;
class PostgresPool;

// Every post and delete sends a notice on it, naming its table.
inline constexpr const char* kChangeChannel = "quen_tables";
// This process among all that share a database: lock rows name their owner by it, as an
// owner's own id is only unique within its process, and its listeners tell the notices it
// sent apart by it.
const std::string& processTag();
// The server and database a connection is on, "host:port/name", as the notices of its tables
// are named (TableNotices::of).
std::string databaseOf(pqxx::connection_base& c);

class PostgresConnection {
  public:
    explicit PostgresConnection(std::string connectionString);
    ~PostgresConnection();
    PostgresConnection(const PostgresConnection&) = delete;
    PostgresConnection& operator=(const PostgresConnection&) = delete;

    // Reaches the server, opening a connection when the pool has none idle; throws the client
    // library's error when the server cannot be reached.
    void reach();
    // What f makes of a connection that runs no statement (quoting a name, naming the
    // database): the desktop's own when it keeps one, else one borrowed for it.
    std::string withConnection(const std::function<std::string(pqxx::connection_base&)>& f);
    // After an error of the client library: whether the connection is gone (the error says so,
    // or the connection does), in which case the desktop's own is dropped, with its transaction
    // and its locks.
    bool droppedIfBroken(const pqxx::failure& error);

    // Runs a statement with its parameters (null for NULL), inside the open transaction if
    // there is one. A query or a write is prepared on each connection at its first run there,
    // so that the server plans it once. A read outside a transaction whose connection broke (as
    // at a restart of the server) runs once more on another.
    pqxx::result exec(const std::string& sql, const std::vector<const char*>& params);
    // Says which table of the database (schema.name) has that oid now: one built anew since
    // its statements were planned makes every connection plan them again.
    void tableIs(const std::string& table, std::int64_t oid);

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
    // Notes a lock taken through the desktop's own connection, kept from now until the lock is
    // given back.
    void took(const LockKey& lock);
    // Forgets the lock, once the statements that give it back ran (ok: they did, so the
    // connection holds nothing of it); false when it was not held (never taken, or gone with a
    // connection that broke).
    bool gaveBack(const LockKey& lock, bool ok = true);
    // Whether the desktop keeps a connection of its own now.
    bool keepsOwn() const { return own_ != nullptr; }
    // The two 32-bit numbers that the server's lock functions take for the lock: the low 32
    // bits of each.
    static std::pair<std::int32_t, std::int32_t> advisoryKey(const LockKey& lock);

  private:
    // Keeps a connection of the desktop's own from now: for a transaction, one that counts
    // among those the pool lends for a while (the transaction may wait for one); for a lock,
    // one it never waits for. letGoIfIdle() gives it back when no transaction and no lock needs
    // it.
    void holdOwn(bool forTransaction);
    void letGoIfIdle();
    bool broken(const pqxx::failure& error) const;
    pqxx::result run(PostgresLink& link, const std::string& sql,
                     const std::vector<const char*>& params);
    pqxx::result borrowed(const std::string& sql, const std::vector<const char*>& params);
    void drop();
    void giveBackTakenInTransaction();

    std::string connectionString_;
    std::shared_ptr<PostgresPool> pool_;
    std::shared_ptr<PostgresListener> listener_;
    std::unique_ptr<PostgresLink> own_;  // kept while a transaction or a lock needs it
    bool ownCounted_ = false;            // it counts among the pool's lent connections
    bool ownClean_ = true;     // false once something it held may not have been given back
    bool brokenSeen_ = false;  // the last statement's borrowed connection broke
    std::optional<pqxx::work> tx_;
    std::uint64_t txNumber_ = 0;  // of tx_, when open
    std::uint64_t txMade_ = 0;
    std::set<LockKey> locks_;
    std::vector<LockKey> takenInTransaction_;
};

// What one desktop holds of its databases: one PostgresConnection to each it opened tables of
// (with the owner its records are locked for), shared by all those tables and kept while any
// of them is.
class PostgresConnections {
  public:
    std::shared_ptr<PostgresConnection> to(const std::string& connectionString,
                                           const std::string& owner);

  private:
    std::map<std::string, std::weak_ptr<PostgresConnection>> open_;
};

}  // namespace quen
