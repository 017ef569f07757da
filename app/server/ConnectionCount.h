#pragma once
// How many connections the web server holds, from each client address and in all. A
// connection comes in only under both caps; its ticket gives the place back when it goes.
// Used on the server's thread only.
#include <cstddef>
#include <string>
#include <unordered_map>

namespace quen {

class ConnectionCount {
  public:
    class Ticket {
      public:
        Ticket() = default;
        Ticket(Ticket&& other) noexcept;
        Ticket& operator=(Ticket&& other) noexcept;
        ~Ticket();
        explicit operator bool() const { return count_ != nullptr; }
        const std::string& address() const { return address_; }

      private:
        friend class ConnectionCount;
        Ticket(ConnectionCount* count, std::string address);
        void giveBack();

        ConnectionCount* count_ = nullptr;
        std::string address_;
    };

    ConnectionCount(std::size_t perAddress, std::size_t total);
    // An empty ticket when the address or the server is at its cap.
    Ticket admit(const std::string& address);

  private:
    void release(const std::string& address);

    std::size_t perAddress_;
    std::size_t total_;
    std::size_t open_ = 0;
    std::unordered_map<std::string, std::size_t> byAddress_;
};

}  // namespace quen
