/*
 * Lends server connections to the threads of this process and takes them back, keeping idle ones
 * for reuse. borrow() counts what it lends in lentForReads_ and waits at the limit, while keep()
 * neither counts nor waits; giveBack() must be told which kind it gets. mutex_ guards the idle
 * list, the count and the table oids, and is let go while a connection is tested, opened or
 * closed, as those talk to the server. A table's oid changing raises generation_, and each
 * PostgresLink drops its prepared statements when it is next asked to plan for the new number.
 */
#include "host/tables/postgres/PostgresPool.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "host/tables/StoreCounters.h"

namespace quen {

PostgresLink::PostgresLink(const std::string& connectionString) : conn_(connectionString) {
    pqxx::nontransaction n(conn_);
    // Set for the whole session, so every later borrower finds the same date, encoding and number
    // formats whatever the server's defaults.
    n.exec(
        "SET DateStyle = ISO, YMD; SET client_encoding = UTF8; "
        "SET extra_float_digits = 1; SET quen.writer = 'quen'");
    n.commit();
}

bool PostgresLink::alive() {
    if (!conn_.is_open()) return false;
    try {
        conn_.get_notifs();
    } catch (const pqxx::broken_connection&) {
        return false;
    }
    // Asked again, as reading the socket may be what showed the connection to be closed.
    return conn_.is_open();
}

void PostgresLink::planFor(std::uint64_t generation) {
    // A new link starts at 0, so on a pool at generation 3 its first call finds nothing to forget
    // and just takes the number.
    if (generation == generation_) return;
    for (const auto& [text, name] : prepared_) conn_.unprepare(name);
    prepared_.clear();
    generation_ = generation;
}

const std::string& PostgresLink::prepared(const std::string& sql) {
    auto [at, fresh] = prepared_.try_emplace(sql);
    if (fresh) {
        at->second = "quen_" + std::to_string(++made_);
        try {
            conn_.prepare(at->second, sql);
        } catch (...) {
            // Without this the next use would find the entry and run a name the server doesn't
            // know.
            prepared_.erase(at);
            throw;
        }
    }
    // The reference points into prepared_ and holds until planFor() empties it; adding other
    // statements doesn't move it.
    return at->second;
}

std::shared_ptr<PostgresPool> PostgresPool::of(const std::string& connectionString) {
    static std::mutex mutex;
    static std::map<std::string, std::weak_ptr<PostgresPool>> pools;
    static pid_t madeIn = ::getpid();
    std::lock_guard lock(mutex);
    if (madeIn != ::getpid()) {
        // A process forked from the one that made the pools: their connections are the
        // parent's sockets, not to be lent here. Its desktops have pools of their own.
        pools.clear();
        madeIn = ::getpid();
    }
    std::erase_if(pools, [](const auto& entry) { return entry.second.expired(); });
    auto& slot = pools[connectionString];
    auto pool = slot.lock();
    if (!pool) {
        // The limit is read here once, so setReaders() leaves pools already made as they are.
        pool = std::make_shared<PostgresPool>(connectionString, defaultReaders());
        slot = pool;
    }
    return pool;
}

PostgresPool::PostgresPool(std::string connectionString, std::size_t readers)
    : connectionString_(std::move(connectionString)), readers_(std::max<std::size_t>(readers, 1)) {}

namespace {
std::atomic<std::size_t> chosenReaders{0};
}  // namespace

void PostgresPool::setReaders(std::size_t readers) {
    chosenReaders = readers;
}

std::size_t PostgresPool::defaultReaders() {
    if (std::size_t chosen = chosenReaders.load()) return chosen;
    // One core gives 4, raised to 8; 4 cores give 16; 32 give 128, cut to 64. An unknown core
    // count is 0 and gives 8.
    return std::clamp<std::size_t>(4 * std::thread::hardware_concurrency(), 8, 64);
}

std::unique_ptr<PostgresLink> PostgresPool::idleOrNew(std::unique_lock<std::mutex>& lock) {
    // An idle connection the server ended meanwhile is closed, and the next one tried.
    while (!idle_.empty()) {
        // Takes the one used last, so those at the front go on ageing and giveBack() can close
        // them.
        auto link = std::move(idle_.back().link);
        idle_.pop_back();
        lock.unlock();
        bool alive = link->alive();
        if (alive) return link;
        link.reset();
        lock.lock();
    }
    // The lock is released on every way out, by return or by exception, which is why borrow()
    // locks again to correct its count.
    lock.unlock();
    return std::make_unique<PostgresLink>(connectionString_);
}

std::unique_ptr<PostgresLink> PostgresPool::borrow() {
    std::unique_lock lock(mutex_);
    // An idle connection is lent even at the limit, so the count can pass readers_: with 8 of 8
    // lent and a kept one come back, a ninth goes out.
    returned_.wait(lock, [&] { return !idle_.empty() || lentForReads_ < readers_; });
    // Counted before idleOrNew() unlocks, so that two threads can't both take the last place.
    ++lentForReads_;
    try {
        return idleOrNew(lock);
    } catch (...) {
        std::lock_guard again(mutex_);
        --lentForReads_;
        returned_.notify_one();
        throw;
    }
}

void PostgresPool::keptOn() {
    std::lock_guard lock(mutex_);
    --lentForReads_;
    returned_.notify_one();
}

std::unique_ptr<PostgresLink> PostgresPool::keep() {
    std::unique_lock lock(mutex_);
    return idleOrNew(lock);
}

void PostgresPool::giveBack(std::unique_ptr<PostgresLink> link, bool forRead, bool clean) {
    const auto now = std::chrono::steady_clock::now();
    std::vector<std::unique_ptr<PostgresLink>> closing;
    std::unique_lock lock(mutex_);
    // Must match how the connection was lent: the count is unsigned, and one subtraction too many
    // would wrap it round to a huge number and block borrowers.
    if (forRead) --lentForReads_;
    if (link && clean && link->connection().is_open())
        idle_.push_back({std::move(link), now});
    else
        closing.push_back(std::move(link));
    std::size_t unused = 0;
    // Closes from the front until readers_ are left or one is recent enough. With 8 readers and 10
    // idle, the first two unused for 12 seconds, those two go and 8 stay however old. It runs only
    // when a connection comes back.
    while (unused < idle_.size() && idle_.size() - unused > readers_ &&
           now - idle_[unused].since > std::chrono::seconds(kIdleSeconds))
        closing.push_back(std::move(idle_[unused++].link));
    idle_.erase(idle_.begin(), idle_.begin() + static_cast<std::ptrdiff_t>(unused));
    returned_.notify_one();
    lock.unlock();
    // Closed outside the lock: ending a connection tells the server.
    closing.clear();
}

void PostgresPool::tableIs(const std::string& table, std::int64_t oid) {
    std::lock_guard lock(mutex_);
    auto [at, fresh] = oids_.try_emplace(table, oid);
    // The first oid heard for a table is only noted. A different one later raises the generation
    // for the whole pool, so statements on other tables are prepared again too.
    if (!fresh && at->second != oid) {
        at->second = oid;
        ++generation_;
    }
}

std::uint64_t PostgresPool::generation() const {
    std::lock_guard lock(mutex_);
    return generation_;
}

}  // namespace quen
