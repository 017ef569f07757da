#include "host/tables/postgres/PostgresListener.h"

#include "host/tables/postgres/PostgresConnection.h"

namespace quen {

// Counts the notices of writes by table, for every table of the database.
class PostgresListener::Receiver final : public pqxx::notification_receiver {
  public:
    Receiver(pqxx::connection_base& c, std::map<std::string, std::int64_t>& notices)
        : pqxx::notification_receiver(c, kChangeChannel), notices_(notices) {}
    void operator()(const std::string& payload, int) override { ++notices_[payload]; }

  private:
    std::map<std::string, std::int64_t>& notices_;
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
            conn_->get_notifs();
        } catch (const pqxx::broken_connection&) {
            drop();
        }
    }
    if (!conn_) {
        try {
            conn_.emplace(connectionString_);
            receiver_ = std::make_unique<Receiver>(*conn_, notices_);
        } catch (...) {
            drop();
            throw;
        }
        if (std::exchange(everOpened_, true)) ++reopened_;
    }
    auto it = notices_.find(payload);
    return reopened_ + (it == notices_.end() ? 0 : it->second);
}

}  // namespace quen
