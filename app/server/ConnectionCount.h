#pragma once
// How many connections the web server holds, from each client address and in all. A
// connection comes in only under both caps; its ticket gives the place back when it goes.
// A trusted proxy's connection comes in under the cap of all alone, and counts against its
// client's address once the proxy has said which that is. Used on the server's thread only.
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
        // The client's address, as far as it is known: a trusted proxy's own until it names
        // its client.
        const std::string& address() const { return address_; }
        // The connection is the client's at that address from now on; false, and the ticket
        // unchanged, when that address is at its cap.
        bool moveTo(const std::string& address);

      private:
        friend class ConnectionCount;
        Ticket(ConnectionCount* count, std::string address, bool counted);
        void giveBack();

        ConnectionCount* count_ = nullptr;
        std::string address_;
        bool counted_ = false;  // against its address's cap
    };

    ConnectionCount(std::size_t perAddress, std::size_t total);
    // An empty ticket when the address or the server is at its cap.
    Ticket admit(const std::string& address);
    // A trusted proxy's connection, which names its client later; empty when the server is
    // at its cap.
    Ticket admitProxied(const std::string& proxy);

  private:
    bool take(const std::string& address);
    void release(const std::string& address);

    std::size_t perAddress_;
    std::size_t total_;
    std::size_t open_ = 0;
    std::unordered_map<std::string, std::size_t> byAddress_;
};

}  // namespace quen
