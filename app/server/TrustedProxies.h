#pragma once
// The peers whose word on the client's address quen serve takes (--trusted-proxy): networks
// of IPv4 and IPv6 addresses. A client behind one of them is known by the address the proxy
// gives, in a PROXY protocol header or in Forwarded / X-Forwarded-For; any other peer is
// known by its own address, whatever it sends.
#include <boost/asio/ip/address.hpp>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quen {

class TrustedProxies {
  public:
    // Adds a network, "10.0.0.0/8", "2001:db8::/32", or one address ("192.0.2.7", "::1").
    // Throws std::invalid_argument saying what is wrong with the text.
    void add(std::string_view network);
    bool empty() const { return networks_.empty(); }
    bool trusts(const boost::asio::ip::address& address) const;

  private:
    struct Network {
        boost::asio::ip::address_v6::bytes_type bytes;  // IPv4 as mapped into IPv6
        unsigned prefix;                                // of the 128 bits
    };
    std::vector<Network> networks_;
};

// An IPv4 address that a dual-stack socket shows mapped into IPv6 (::ffff:192.0.2.7), as
// the IPv4 address it is; any other address as it is.
boost::asio::ip::address unmapped(const boost::asio::ip::address& address);

}  // namespace quen
