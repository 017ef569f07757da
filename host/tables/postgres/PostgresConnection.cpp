#include "host/tables/postgres/PostgresConnection.h"

#include "host/core/Failure.h"
#include "host/tables/StoreCounters.h"
#include "host/tables/postgres/PostgresListener.h"

namespace quen {

PostgresConnection::PostgresConnection(std::string connectionString)
    : connectionString_(std::move(connectionString)),
      listener_(PostgresListener::of(connectionString_)) {}

PostgresConnection::~PostgresConnection() {
    drop();
}

pqxx::connection_base& PostgresConnection::open() {
    // The client library would quietly connect again where it lost a connection, without the
    // settings and the locks it had: a connection that went is dropped, and opened as new.
    if (conn_ && !conn_->is_open()) drop();
    if (conn_ && !tx_) {
        // Reads what reached the socket first, so that a connection the server ended is found
        // so here: the client library leaks the result of a statement that finds it. Nothing
        // was asked of it yet, so a new one takes its place.
        try {
            conn_->get_notifs();
        } catch (const pqxx::broken_connection&) {
            drop();
        }
    }
    if (conn_) return *conn_;
    try {
        conn_.emplace(connectionString_);
        pqxx::nontransaction n(*conn_);
        n.exec(
            "SET DateStyle = ISO, YMD; SET client_encoding = UTF8; "
            "SET extra_float_digits = 1; SET quen.writer = 'quen'");
        n.commit();
    } catch (...) {
        conn_.reset();
        throw;
    }
    return *conn_;
}

bool PostgresConnection::broken(const pqxx::failure& error) const {
    return dynamic_cast<const pqxx::broken_connection*>(&error) || !conn_ || !conn_->is_open();
}

bool PostgresConnection::droppedIfBroken(const pqxx::failure& error) {
    if (!broken(error)) return false;
    drop();
    return true;
}

void PostgresConnection::drop() {
    tx_.reset();
    conn_.reset();
    prepared_.clear();
    // The server let go of the connection's advisory locks when it ended.
    locks_.clear();
}

pqxx::result PostgresConnection::exec(const std::string& sql,
                                      const std::vector<const char*>& params) {
    // A read alone took no effect whatever became of it; a statement in a transaction went
    // with the transaction, which the caller is told of.
    const bool again = !tx_ && sql.starts_with("SELECT");
    try {
        return execOnce(sql, params);
    } catch (const pqxx::failure& e) {
        if (!again || !broken(e)) throw;
        drop();
    }
    return execOnce(sql, params);
}

pqxx::result PostgresConnection::execOnce(const std::string& sql,
                                          const std::vector<const char*>& params) {
    sql::countStatement();
    pqxx::connection_base& c = open();
    auto values = pqxx::prepare::make_dynamic_params(params);
    bool planned = sql.starts_with("SELECT") || sql.starts_with("INSERT") ||
                   sql.starts_with("UPDATE") || sql.starts_with("DELETE");
    if (!planned) {
        if (tx_) return tx_->exec_params(sql, values);
        pqxx::nontransaction n(c);
        return n.exec_params(sql, values);
    }
    auto [at, fresh] = prepared_.try_emplace(sql);
    if (fresh) {
        at->second = "quen_" + std::to_string(++preparedMade_);
        c.prepare(at->second, sql);
    }
    if (tx_) return tx_->exec_prepared(at->second, values);
    pqxx::nontransaction n(c);
    return n.exec_prepared(at->second, values);
}

void PostgresConnection::forgetPrepared() {
    try {
        if (conn_ && conn_->is_open())
            for (const auto& [sql, name] : prepared_) conn_->unprepare(name);
    } catch (const pqxx::failure&) {
        // A connection that broke took its statements with it.
    }
    prepared_.clear();
}

std::uint64_t PostgresConnection::begin() {
    if (tx_) return 0;
    try {
        tx_.emplace(open());
    } catch (const pqxx::failure& e) {
        // The transaction never began, so nothing of it can have taken effect.
        if (!broken(e)) throw;
        drop();
        tx_.emplace(open());
    }
    takenInTransaction_.clear();
    txNumber_ = ++txMade_;
    return txNumber_;
}

void PostgresConnection::commit(std::uint64_t transaction) {
    if (!tx_ || txNumber_ != transaction)
        fail("the connection to the database was lost before the change was committed");
    // Ended whatever the commit does: a failed commit leaves nothing open.
    try {
        tx_->commit();
    } catch (...) {
        tx_.reset();
        giveBackTakenInTransaction();
        throw;
    }
    tx_.reset();
    takenInTransaction_.clear();
}

void PostgresConnection::rollback(std::uint64_t transaction) {
    if (!tx_ || txNumber_ != transaction) return;
    tx_.reset();
    giveBackTakenInTransaction();
}

void PostgresConnection::giveBackTakenInTransaction() {
    // The server keeps an advisory lock past the rollback of the transaction that took it.
    for (const LockKey& lock : std::exchange(takenInTransaction_, {})) {
        locks_.erase(lock);
        if (!conn_ || !conn_->is_open()) continue;
        try {
            auto [table, record] = advisoryKey(lock);
            pqxx::nontransaction n(*conn_);
            sql::countStatement();
            n.exec_params("SELECT pg_advisory_unlock($1::int, $2::int)", table, record);
        } catch (const pqxx::failure&) {
            // The connection broke: its locks went with it.
        }
    }
}

void PostgresConnection::took(const LockKey& lock) {
    locks_.insert(lock);
    if (tx_) takenInTransaction_.push_back(lock);
}

bool PostgresConnection::gaveBack(const LockKey& lock) {
    std::erase(takenInTransaction_, lock);
    return locks_.erase(lock) > 0;
}

std::pair<std::int32_t, std::int32_t> PostgresConnection::advisoryKey(const LockKey& lock) {
    return {static_cast<std::int32_t>(static_cast<std::uint32_t>(lock.first)),
            static_cast<std::int32_t>(static_cast<std::uint64_t>(lock.second))};
}

std::int64_t PostgresConnection::changesOf(const std::string& payload) {
    return listener_->changesOf(payload);
}

std::shared_ptr<PostgresConnection> PostgresConnections::to(const std::string& connectionString,
                                                            const std::string& owner) {
    std::erase_if(open_, [](const auto& entry) { return entry.second.expired(); });
    auto& slot = open_[owner + '\n' + connectionString];
    auto connection = slot.lock();
    if (!connection) {
        connection = std::make_shared<PostgresConnection>(connectionString);
        slot = connection;
    }
    return connection;
}

}  // namespace quen
