#pragma once
// The client that a trusted proxy's request names in its Forwarded headers (RFC 7239), or,
// without them, in its X-Forwarded-For headers: each proxy on the way adds the address it
// took the request from, so the hops are read from the nearest back, and the first one that
// is not a trusted proxy is the client (a client may write anything to the left of it, which
// so counts for nothing). When all are trusted, the farthest is the client.
#include <boost/asio/ip/address.hpp>
#include <optional>

#include "app/server/WebRoutes.h"

namespace quen {

class TrustedProxies;

// None when the request names no hop, or the hop that counts is no address ("unknown", an
// obfuscated name, a malformed value): the proxy that sent it then stands for the client.
std::optional<boost::asio::ip::address> forwardedClient(const WebRequestHead& head,
                                                        const TrustedProxies& trusted);

}  // namespace quen
