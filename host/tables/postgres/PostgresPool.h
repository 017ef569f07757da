#pragma once
// The server connections of this process to one database, shared by its desktops. A desktop
// borrows one for each statement it runs outside a transaction and its record locks, and keeps
// one of its own only while it has a transaction open or holds a lock (the server ties both to
// the connection): so a thousand desktops that mostly read need no thousand server processes.
// Guarded: the desktops' threads borrow at once.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <pqxx/pqxx>
#include <string>
#include <unordered_map>
#include <vector>

namespace quen {

// One server connection with the statements prepared on it, used by one thread at a time.
class PostgresLink {
  public:
    explicit PostgresLink(const std::string& connectionString);
    PostgresLink(const PostgresLink&) = delete;
    PostgresLink& operator=(const PostgresLink&) = delete;

    pqxx::connection& connection() { return conn_; }
    // Whether the connection is still there: reads what reached its socket, which finds a
    // connection the server ended (the client library leaks the result of a statement that
    // finds it). Only between statements.
    bool alive();
    // Forgets the statements prepared for an older generation of the tables (one built anew
    // since), outside any transaction.
    void planFor(std::uint64_t generation);
    // The name the statement is prepared under on this connection, prepared now at its first
    // use, so that the server plans it once.
    const std::string& prepared(const std::string& sql);

  private:
    pqxx::connection conn_;
    std::unordered_map<std::string, std::string> prepared_;  // statement names by their SQL
    std::uint64_t made_ = 0;
    std::uint64_t generation_ = 0;  // of the tables the statements were planned on
};

class PostgresPool {
  public:
    // The pool of the database, shared while anyone holds it.
    static std::shared_ptr<PostgresPool> of(const std::string& connectionString);
    PostgresPool(std::string connectionString, std::size_t readers);
    PostgresPool(const PostgresPool&) = delete;
    PostgresPool& operator=(const PostgresPool&) = delete;

    // A connection for one statement: an idle one, or a new one while fewer than the pool's
    // readers are lent out so; else it waits for one to come back. Throws the client library's
    // error when the server cannot be reached.
    std::unique_ptr<PostgresLink> borrow();
    // A connection for a transaction is borrowed as for a statement, and one that stays on for
    // a lock after it is kept on: it stops counting among the lent, as a lock lasts while a
    // person types. keep() gives one for a lock alone, never waiting.
    void keptOn();
    std::unique_ptr<PostgresLink> keep();
    // Takes back a connection lent by borrow() and still counted (forRead), or kept. One that
    // broke, or that may still hold something of its holder's (clean false: a lock not given back),
    // is closed instead. The pool keeps the others idle, closing those beyond its readers that no
    // one used for kIdleSeconds: opening a connection costs a server process, more than a
    // statement, so a pool that closed at once what the moment does not need would open it
    // again the next moment.
    void giveBack(std::unique_ptr<PostgresLink> link, bool forRead, bool clean = true);
    static constexpr int kIdleSeconds = 10;

    // Says that the table (schema.name) is the one of that oid: a table built anew under the
    // name makes every statement planned on the old one be prepared again.
    void tableIs(const std::string& table, std::int64_t oid);
    std::uint64_t generation() const;

    // How many server connections reads and transactions may borrow at once; as many stay idle
    // however long.
    std::size_t readers() const { return readers_; }
    // What pools made from now on take for it (0: the default, four for each core, from 8 up
    // to 64: a connection lent out waits for its borrower's thread as much as for the server,
    // so one for each core would leave the cores idle while desktops wait for connections).
    static void setReaders(std::size_t readers);
    static std::size_t defaultReaders();

  private:
    std::unique_ptr<PostgresLink> idleOrNew(std::unique_lock<std::mutex>& lock);

    const std::string connectionString_;
    const std::size_t readers_;
    mutable std::mutex mutex_;
    std::condition_variable returned_;
    struct Idle {
        std::unique_ptr<PostgresLink> link;
        std::chrono::steady_clock::time_point since;
    };
    std::vector<Idle> idle_;  // the longest idle first
    std::size_t lentForReads_ = 0;
    std::map<std::string, std::int64_t> oids_;
    std::uint64_t generation_ = 0;
};

}  // namespace quen
