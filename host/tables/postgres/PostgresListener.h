#pragma once
// The one connection of this process that listens for the change notices of one database:
// every post and delete notifies each listening connection, and the server wakes each
// listener at every commit, so the desktops of a process share one rather than each keeping
// its own. Guarded: the desktops' threads ask it at once.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <pqxx/pqxx>
#include <string>

namespace quen {

class PostgresListener {
  public:
    explicit PostgresListener(std::string connectionString);
    ~PostgresListener();
    PostgresListener(const PostgresListener&) = delete;
    PostgresListener& operator=(const PostgresListener&) = delete;

    // The listener of the database, shared while anyone holds it.
    static std::shared_ptr<PostgresListener> of(const std::string& connectionString);

    // How many notices of writes to the table (by its payload) reached the listener, reading
    // what reached its socket; it never waits. Each time the listener connected again counts
    // too, as notices may have been missed meanwhile. A notice that another process of ours
    // sent names its record: it is told to the table's notices of this process (TableNotices)
    // and not counted, and one this process sent is known here already. Throws the client
    // library's error when the server cannot be reached.
    std::int64_t changesOf(const std::string& payload);

  private:
    class Receiver;
    void drop();

    const std::string connectionString_;
    std::mutex mutex_;
    std::optional<pqxx::connection> conn_;
    std::unique_ptr<Receiver> receiver_;  // lives on conn_, so goes before it
    std::map<std::string, std::int64_t> notices_;
    std::string database_;  // where the notices are, as the tables' notices are named
    std::int64_t reopened_ = 0;
    bool everOpened_ = false;
};

}  // namespace quen
