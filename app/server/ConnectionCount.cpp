#include "app/server/ConnectionCount.h"

#include <utility>

namespace quen {

ConnectionCount::Ticket::Ticket(ConnectionCount* count, std::string address)
    : count_(count), address_(std::move(address)) {}

ConnectionCount::Ticket::Ticket(Ticket&& other) noexcept
    : count_(std::exchange(other.count_, nullptr)), address_(std::move(other.address_)) {}

ConnectionCount::Ticket& ConnectionCount::Ticket::operator=(Ticket&& other) noexcept {
    if (this != &other) {
        giveBack();
        count_ = std::exchange(other.count_, nullptr);
        address_ = std::move(other.address_);
    }
    return *this;
}

ConnectionCount::Ticket::~Ticket() {
    giveBack();
}

void ConnectionCount::Ticket::giveBack() {
    if (count_) count_->release(address_);
    count_ = nullptr;
}

ConnectionCount::ConnectionCount(std::size_t perAddress, std::size_t total)
    : perAddress_(perAddress), total_(total) {}

ConnectionCount::Ticket ConnectionCount::admit(const std::string& address) {
    if (open_ >= total_) return {};
    std::size_t& mine = byAddress_[address];
    if (mine >= perAddress_) return {};
    ++mine;
    ++open_;
    return Ticket(this, address);
}

void ConnectionCount::release(const std::string& address) {
    --open_;
    auto it = byAddress_.find(address);
    if (--it->second == 0) byAddress_.erase(it);
}

}  // namespace quen
