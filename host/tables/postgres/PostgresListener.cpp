/*
 * Counts, per table, the change notices that reach this process on one database, and passes on
 * those that carry a readable change from another process. Nothing runs in the background:
 * changesOf() reads the waiting notices, which calls the Receiver for each, and then returns the
 * table's count. It also connects at first use and again after a break. The counts outlive the
 * connection, so the number for a table does not go down while the listener lives.
 */
#include "host/tables/postgres/PostgresListener.h"

#include <unistd.h>

#include <random>

#include "host/tables/TableNotices.h"
#include "host/tables/postgres/PostgresConnection.h"

namespace quen {

const std::string& processTag() {
    // Made once, at the first call; the random part tells apart processes that have the same host
    // name and process number.
    static const std::string tag = [] {
        char host[256] = {};
        ::gethostname(host, sizeof host - 1);
        std::random_device random;
        return std::string(host) + "/" + std::to_string(::getpid()) + "/" +
               std::to_string(random()) + std::to_string(random());
    }();
    return tag;
}

std::string databaseOf(pqxx::connection_base& c) {
    const char* host = c.hostname();
    const char* port = c.port();
    // A missing host or port leaves its place empty, as in ":5432/name".
    return std::string(host ? host : "") + ":" + (port ? port : "") + "/" + c.dbname();
}

// Counts the notices of writes by table, for every table of the database, and tells those
// of another process of ours record by record: "schema.table\nprocess\nchange".
class PostgresListener::Receiver final : public pqxx::notification_receiver {
  public:
    Receiver(pqxx::connection_base& c, std::map<std::string, std::int64_t>& notices,
             const std::string& database)
        : pqxx::notification_receiver(c, kChangeChannel), notices_(notices), database_(database) {}
    void operator()(const std::string& payload, int) override {
        const auto end = payload.find('\n');
        const std::string table = payload.substr(0, end);
        // For "public.items\nh/12/99\nchange", end is 12 and tagEnd is 20, so the process is the 7
        // characters from 13. A bare "public.items" has neither and is counted below.
        const auto tagEnd = end == std::string::npos ? end : payload.find('\n', end + 1);
        TableChange change;
        if (tagEnd != std::string::npos &&
            changeOfText(std::string_view(payload).substr(tagEnd + 1), change)) {
            // This process's own change is neither told nor counted.
            if (std::string_view(payload).substr(end + 1, tagEnd - end - 1) == processTag()) return;
            return TableNotices::of(database_ + "\n" + table)->toldElsewhere(std::move(change));
        }
        // Reached by a notice without a readable change as well, so the write still shows in the
        // count.
        ++notices_[table];
    }

  private:
    std::map<std::string, std::int64_t>& notices_;
    const std::string& database_;
};

PostgresListener::PostgresListener(std::string connectionString)
    : connectionString_(std::move(connectionString)) {}

PostgresListener::~PostgresListener() {
    drop();
}

std::shared_ptr<PostgresListener> PostgresListener::of(const std::string& connectionString) {
    static std::mutex mutex;
    static std::map<std::string, std::weak_ptr<PostgresListener>> listeners;
    std::lock_guard lock(mutex);
    // Clears out databases nobody listens to any more; the map holds weak pointers and keeps no
    // listener alive.
    std::erase_if(listeners, [](const auto& entry) { return entry.second.expired(); });
    auto& slot = listeners[connectionString];
    auto listener = slot.lock();
    if (!listener) {
        listener = std::make_shared<PostgresListener>(connectionString);
        slot = listener;
    }
    return listener;
}

void PostgresListener::drop() {
    receiver_.reset();
    conn_.reset();
}

std::int64_t PostgresListener::changesOf(const std::string& payload) {
    std::lock_guard lock(mutex_);
    if (conn_ && !conn_->is_open()) drop();
    if (conn_) {
        try {
            // Runs the Receiver on this thread with mutex_ held, so whatever toldElsewhere() sets
            // off must not call changesOf() on this listener.
            conn_->get_notifs();
        } catch (const pqxx::broken_connection&) {
            drop();
        }
    }
    if (!conn_) {
        try {
            conn_.emplace(connectionString_);
            database_ = databaseOf(*conn_);
            receiver_ = std::make_unique<Receiver>(*conn_, notices_, database_);
        } catch (...) {
            // Leaves no half-made state: conn_ is empty again, and the next call tries anew.
            drop();
            throw;
        }
        // The first connection adds nothing, and each later one adds 1 to the answer for every
        // table. With 3 notices counted, a reconnect turns 3 into 4, so a caller comparing numbers
        // sees a change.
        if (std::exchange(everOpened_, true)) ++reopened_;
    }
    auto it = notices_.find(payload);
    return reopened_ + (it == notices_.end() ? 0 : it->second);
}

}  // namespace quen
