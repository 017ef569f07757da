#pragma once
// The PROXY protocol's version 2 header, which a load balancer sends at the start of each
// connection it opens to the server ("send-proxy-v2"): a 12-byte signature, the version and
// command, the address family and transport, the length of what follows, then the client's and
// the balancer's addresses and ports and optional TLVs (type, length, value), of which the SSL
// one says the client came over TLS ("send-proxy-v2-ssl"). Read by the published format; only
// a trusted proxy's header is read at all.
#include <boost/asio/ip/address.hpp>
#include <cstddef>
#include <span>

namespace quen {

struct ProxyHeader {
    enum class State {
        Incomplete,  // more bytes are needed to tell
        Malformed,   // not a version 2 header, or one that breaks its format
        Local,       // the balancer's own connection (a health check): the peer is the client
        Proxied,     // a client's connection, from `client`
    };
    State state = State::Incomplete;
    std::size_t length = 0;  // the bytes the header takes, once it is whole
    boost::asio::ip::address client;
    bool tls = false;  // the client reached the balancer over TLS (a Proxied header only)
};

// The longest header taken: the addresses and TLVs a balancer sends fit well within it.
inline constexpr std::size_t kMaxProxyHeaderBytes = 16 + 1024;

// Whether bytes (at least one) start as a PROXY header would; an HTTP request or a TLS
// handshake never does.
bool startsProxyHeader(std::span<const unsigned char> bytes);
// Reads the header at the start of bytes.
ProxyHeader readProxyHeader(std::span<const unsigned char> bytes);

}  // namespace quen
