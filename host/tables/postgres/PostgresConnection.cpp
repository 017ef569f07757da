/*
 * Runs one desktop's statements either on a connection borrowed for each or on the one kept in
 * own_. exec() uses own_ when it is set and borrowed() otherwise; begin() and took() set it
 * through holdOwn(), and commit(), rollback() and gaveBack() finish with letGoIfIdle(), which
 * returns it once no transaction or lock needs it. An open tx_ lives on own_, so own_ must stay
 * set as long as tx_ is. After a break, drop() forgets the connection, the transaction and the
 * locks together.
 */
#include "host/tables/postgres/PostgresConnection.h"

#include "host/core/Failure.h"
#include "host/tables/StoreCounters.h"
#include "host/tables/postgres/PostgresListener.h"
#include "host/tables/postgres/PostgresPool.h"

namespace quen {

// The parameter is moved from first, so the pool and the listener are looked up by the member;
// this relies on connectionString_ being declared before them.
PostgresConnection::PostgresConnection(std::string connectionString)
    : connectionString_(std::move(connectionString)),
      pool_(PostgresPool::of(connectionString_)),
      listener_(PostgresListener::of(connectionString_)) {}

PostgresConnection::~PostgresConnection() {
    drop();
}

void PostgresConnection::reach() {
    if (own_) return;
    // Borrowing is the test: it finds a live idle connection or opens one, and throws if it can't.
    // It may wait when all the pool's readers are lent out.
    pool_->giveBack(pool_->borrow(), true);
}

std::string PostgresConnection::withConnection(
    const std::function<std::string(pqxx::connection_base&)>& f) {
    if (own_) return f(own_->connection());
    auto link = pool_->borrow();
    std::string made;
    try {
        made = f(link->connection());
    } catch (...) {
        // Given back on the error path too: a borrowed connection stays counted until then, and
        // lost counts would leave later borrowers waiting.
        pool_->giveBack(std::move(link), true);
        throw;
    }
    pool_->giveBack(std::move(link), true);
    return made;
}

bool PostgresConnection::broken(const pqxx::failure& error) const {
    return dynamic_cast<const pqxx::broken_connection*>(&error) ||
           (own_ && !own_->connection().is_open());
}

bool PostgresConnection::droppedIfBroken(const pqxx::failure& error) {
    // brokenSeen_ stands for a borrowed connection, which is already back in the pool and can't be
    // asked any more. Reading it clears it, so one break is reported once.
    if (!std::exchange(brokenSeen_, false) && !broken(error)) return false;
    drop();
    return true;
}

void PostgresConnection::drop() {
    // The transaction goes before its connection is given away, as it refers to that connection;
    // destroying it uncommitted rolls it back.
    tx_.reset();
    takenInTransaction_.clear();
    // The server lets go of a connection's advisory locks when it ends: one that held any is
    // closed rather than lent to another desktop.
    if (own_) pool_->giveBack(std::move(own_), ownCounted_, ownClean_ && locks_.empty());
    ownCounted_ = false;
    ownClean_ = true;
    locks_.clear();
}

pqxx::result PostgresConnection::run(PostgresLink& link, const std::string& sql,
                                     const std::vector<const char*>& params) {
    sql::countStatement();
    auto values = pqxx::prepare::make_dynamic_params(params);
    // Goes by the first word, in capitals and with no space before it. Anything else, such as a
    // CREATE TABLE, is sent with its parameters but not prepared.
    bool planned = sql.starts_with("SELECT") || sql.starts_with("INSERT") ||
                   sql.starts_with("UPDATE") || sql.starts_with("DELETE") ||
                   sql.starts_with("WITH");
    if (!planned) {
        if (tx_) return tx_->exec_params(sql, values);
        // A nontransaction lets the statement take effect by itself, with no commit to follow.
        pqxx::nontransaction n(link.connection());
        return n.exec_params(sql, values);
    }
    const std::string& name = link.prepared(sql);
    if (tx_) return tx_->exec_prepared(name, values);
    pqxx::nontransaction n(link.connection());
    return n.exec_prepared(name, values);
}

pqxx::result PostgresConnection::borrowed(const std::string& sql,
                                          const std::vector<const char*>& params) {
    auto link = pool_->borrow();
    try {
        // Before the run, so that a statement prepared for a table since built anew is not used
        // again.
        link->planFor(pool_->generation());
        pqxx::result r = run(*link, sql, params);
        pool_->giveBack(std::move(link), true);
        return r;
    } catch (const pqxx::failure& e) {
        // A connection that broke goes; one that refused a statement serves on.
        const bool gone =
            dynamic_cast<const pqxx::broken_connection*>(&e) || !link->connection().is_open();
        pool_->giveBack(std::move(link), true, !gone);
        // Tells exec() whether a repeat makes sense, and droppedIfBroken() what became of a
        // connection it can't see.
        brokenSeen_ = gone;
        throw;
    } catch (...) {
        pool_->giveBack(std::move(link), true);
        throw;
    }
}

pqxx::result PostgresConnection::exec(const std::string& sql,
                                      const std::vector<const char*>& params) {
    brokenSeen_ = false;
    // A read alone took no effect whatever became of it; a statement in a transaction went
    // with the transaction, which the caller is told of.
    const bool again = !tx_ && sql.starts_with("SELECT");
    if (!own_) {
        try {
            return borrowed(sql, params);
        } catch (const pqxx::failure&) {
            // A write leaves brokenSeen_ set for droppedIfBroken(), because the test stops at
            // !again. A read clears it and runs once more; if that fails too, borrowed() sets it
            // afresh and the error goes to the caller.
            if (!again || !std::exchange(brokenSeen_, false)) throw;
        }
        return borrowed(sql, params);
    }
    try {
        return run(*own_, sql, params);
    } catch (const pqxx::failure& e) {
        // Inside a transaction, again is false: the error goes out and the transaction stays until
        // the caller ends it or calls droppedIfBroken().
        if (!again || !broken(e)) throw;
        // Locks held on the broken connection are forgotten here, so holds() answers false for
        // them even though the read then succeeds.
        drop();
    }
    return borrowed(sql, params);
}

void PostgresConnection::tableIs(const std::string& table, std::int64_t oid) {
    pool_->tableIs(table, oid);
}

void PostgresConnection::holdOwn(bool forTransaction) {
    // A connection already kept for a lock serves the transaction as well, and ownCounted_ stays
    // as it was.
    if (own_) return;
    own_ = forTransaction ? pool_->borrow() : pool_->keep();
    ownCounted_ = forTransaction;
    ownClean_ = true;
    try {
        own_->planFor(pool_->generation());
    } catch (const pqxx::failure&) {
        drop();
        throw;
    }
}

void PostgresConnection::letGoIfIdle() {
    if (!own_ || tx_) return;
    if (!locks_.empty()) {
        // Kept on for a lock, which may last while a person types: it no longer counts among
        // the connections the pool lends for a while.
        if (std::exchange(ownCounted_, false)) pool_->keptOn();
        return;
    }
    pool_->giveBack(std::move(own_), std::exchange(ownCounted_, false), ownClean_);
    ownClean_ = true;
}

std::uint64_t PostgresConnection::begin() {
    // A caller that gets 0 has joined and must leave the ending to the one that got the number:
    // commit(0) is refused and rollback(0) does nothing, as numbers start at 1.
    if (tx_) return 0;
    try {
        holdOwn(true);
        tx_.emplace(own_->connection());
    } catch (const pqxx::failure& e) {
        // The transaction never began, so nothing of it can have taken effect.
        if (!broken(e)) {
            letGoIfIdle();
            throw;
        }
        // One more try on another connection; drop() also forgets any locks held on the broken
        // one.
        drop();
        holdOwn(true);
        tx_.emplace(own_->connection());
    }
    takenInTransaction_.clear();
    // Numbers are not used again, so a late caller can't end someone else's transaction. If number
    // 1 is lost with its connection and number 2 begins, commit(1) is refused and rollback(1) does
    // nothing.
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
        // Ended before the unlocking, which opens a nontransaction on the same connection: the
        // client library allows one transaction object on it at a time.
        tx_.reset();
        giveBackTakenInTransaction();
        letGoIfIdle();
        throw;
    }
    tx_.reset();
    // Locks taken inside a committed transaction stay in locks_; only the list for undoing them is
    // emptied. letGoIfIdle() then keeps the connection for them.
    takenInTransaction_.clear();
    letGoIfIdle();
}

void PostgresConnection::rollback(std::uint64_t transaction) {
    if (!tx_ || txNumber_ != transaction) return;
    tx_.reset();
    giveBackTakenInTransaction();
    letGoIfIdle();
}

void PostgresConnection::giveBackTakenInTransaction() {
    // The server keeps an advisory lock past the rollback of the transaction that took it.
    for (const LockKey& lock : std::exchange(takenInTransaction_, {})) {
        // Forgotten even when the connection is gone, since the server ended the lock with it.
        locks_.erase(lock);
        if (!own_ || !own_->connection().is_open()) continue;
        try {
            auto [table, record] = advisoryKey(lock);
            pqxx::nontransaction n(own_->connection());
            sql::countStatement();
            n.exec_params("SELECT pg_advisory_unlock($1::int, $2::int)", table, record);
        } catch (const pqxx::failure&) {
            // The connection broke, its locks with it; or it holds one still: it lends itself
            // to nobody.
            ownClean_ = false;
        }
    }
}

void PostgresConnection::took(const LockKey& lock) {
    holdOwn(false);
    locks_.insert(lock);
    if (tx_) takenInTransaction_.push_back(lock);
}

bool PostgresConnection::gaveBack(const LockKey& lock, bool ok) {
    std::erase(takenInTransaction_, lock);
    const bool held = locks_.erase(lock) > 0;
    // The server may still hold the lock, so the connection is marked to be closed when let go,
    // which ends the lock there.
    if (!ok) ownClean_ = false;
    letGoIfIdle();
    return held;
}

std::pair<std::int32_t, std::int32_t> PostgresConnection::advisoryKey(const LockKey& lock) {
    // Going through unsigned keeps the bit pattern of large oids: 3000000000 becomes -1294967296.
    return {static_cast<std::int32_t>(static_cast<std::uint32_t>(lock.first)),
            static_cast<std::int32_t>(static_cast<std::uint64_t>(lock.second))};
}

std::int64_t PostgresConnection::changesOf(const std::string& payload) {
    return listener_->changesOf(payload);
}

std::shared_ptr<PostgresConnection> PostgresConnections::to(const std::string& connectionString,
                                                            const std::string& owner) {
    std::erase_if(open_, [](const auto& entry) { return entry.second.expired(); });
    // The newline keeps owner and connection string apart, so "a" with "bc" and "ab" with "c" get
    // different entries. The entry is weak: the tables holding the connection keep it alive, not
    // this map.
    auto& slot = open_[owner + '\n' + connectionString];
    auto connection = slot.lock();
    if (!connection) {
        connection = std::make_shared<PostgresConnection>(connectionString);
        slot = connection;
    }
    return connection;
}

}  // namespace quen
