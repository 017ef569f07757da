/*
 * Parses networks and tests peers against them in one 128-bit form, so that a single list and a
 * single comparison serve both IP versions. IPv4 takes part as ::ffff:a.b.c.d, with its prefix
 * counted from the start of the 128 bits.
 */
#include "app/server/TrustedProxies.h"

#include <charconv>
#include <stdexcept>

namespace quen {

namespace {

namespace ip = boost::asio::ip;

ip::address_v6::bytes_type asV6Bytes(const ip::address& address) {
    if (address.is_v4()) return ip::make_address_v6(ip::v4_mapped, address.to_v4()).to_bytes();
    return address.to_v6().to_bytes();
}

}  // namespace

ip::address unmapped(const ip::address& address) {
    if (address.is_v6() && address.to_v6().is_v4_mapped())
        return ip::make_address_v4(ip::v4_mapped, address.to_v6());
    return address;
}

void TrustedProxies::add(std::string_view network) {
    const std::string text(network);
    const std::size_t slash = network.find('/');
    boost::system::error_code ec;
    const ip::address address = ip::make_address(text.substr(0, slash), ec);
    if (ec)
        throw std::invalid_argument(
            "a trusted proxy is an address or a network, such as "
            "10.0.0.0/8 or 2001:db8::/32");
    const unsigned width = address.is_v4() ? 32 : 128;
    unsigned prefix = width;
    if (slash != std::string_view::npos) {
        std::string_view bits = network.substr(slash + 1);
        auto [end, error] = std::from_chars(bits.data(), bits.data() + bits.size(), prefix);
        if (bits.empty() || error != std::errc() || end != bits.data() + bits.size() ||
            prefix > width)
            throw std::invalid_argument("the prefix after / is a number of bits from 0 to " +
                                        std::to_string(width));
    }
    networks_.push_back({asV6Bytes(address), prefix + (address.is_v4() ? 96 : 0)});
}

bool TrustedProxies::trusts(const ip::address& address) const {
    const auto bytes = asV6Bytes(unmapped(address));
    for (const Network& network : networks_) {
        unsigned bit = 0;
        for (; bit + 8 <= network.prefix; bit += 8)
            if (bytes[bit / 8] != network.bytes[bit / 8]) break;
        // The loop left early on a differing byte, so this network does not match.
        if (bit + 8 <= network.prefix) continue;
        const unsigned rest = network.prefix - bit;
        const auto mask = static_cast<unsigned char>(0xff << (8 - rest));
        if (rest == 0 || (bytes[bit / 8] & mask) == (network.bytes[bit / 8] & mask)) return true;
    }
    return false;
}

}  // namespace quen
