/*
 * Keeps two counts of open connections, one in all and one by client address, and gives each
 * admitted connection a movable ticket whose end gives back what it held. A proxied ticket starts
 * outside the count by address and joins it through moveTo. An address has a map entry only while
 * its count is above zero, so the map does not grow with past clients. A ticket points at its
 * counter, which must outlive it.
 */
#include "app/server/ConnectionCount.h"

#include <utility>

namespace quen {

ConnectionCount::Ticket::Ticket(ConnectionCount* count, std::string address, bool counted)
    : count_(count), address_(std::move(address)), counted_(counted) {}

ConnectionCount::Ticket::Ticket(Ticket&& other) noexcept
    : count_(std::exchange(other.count_, nullptr)),
      address_(std::move(other.address_)),
      counted_(other.counted_) {}

ConnectionCount::Ticket& ConnectionCount::Ticket::operator=(Ticket&& other) noexcept {
    if (this != &other) {
        giveBack();
        count_ = std::exchange(other.count_, nullptr);
        address_ = std::move(other.address_);
        counted_ = other.counted_;
    }
    return *this;
}

ConnectionCount::Ticket::~Ticket() {
    giveBack();
}

bool ConnectionCount::Ticket::moveTo(const std::string& address) {
    if (!count_ || (counted_ && address == address_)) return true;
    // Takes the new place before releasing the old one, so a refusal has nothing to undo.
    if (!count_->take(address)) return false;
    if (counted_) count_->release(address_);
    address_ = address;
    counted_ = true;
    return true;
}

void ConnectionCount::Ticket::giveBack() {
    if (!count_) return;
    if (counted_) count_->release(address_);
    --count_->open_;
    count_ = nullptr;
}

ConnectionCount::ConnectionCount(std::size_t perAddress, std::size_t total)
    : perAddress_(perAddress), total_(total) {}

ConnectionCount::Ticket ConnectionCount::admit(const std::string& address) {
    if (open_ >= total_ || !take(address)) return {};
    ++open_;
    return Ticket(this, address, true);
}

ConnectionCount::Ticket ConnectionCount::admitProxied(const std::string& proxy) {
    if (open_ >= total_) return {};
    ++open_;
    return Ticket(this, proxy, false);
}

bool ConnectionCount::take(const std::string& address) {
    std::size_t& mine = byAddress_[address];
    if (mine >= perAddress_) {
        // With a cap of 0 the lookup has just made this entry; erasing it keeps zero counts out of
        // the map.
        if (mine == 0) byAddress_.erase(address);
        return false;
    }
    ++mine;
    return true;
}

void ConnectionCount::release(const std::string& address) {
    auto it = byAddress_.find(address);
    if (--it->second == 0) byAddress_.erase(it);
}

}  // namespace quen
