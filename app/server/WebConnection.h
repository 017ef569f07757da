#pragma once
// One client's connection to the web server, on the server's one thread: it reads a request
// head within the deadline, refuses at once what may not come in, reads the body within its
// limit, answers, and waits for the next request; an event stream it hands on. Over TLS the
// handshake comes first, within the head's deadline, and a client that speaks plain HTTP
// there is told in plain HTTP to use https. A trusted proxy's connection may start with a
// PROXY protocol header, before TLS, which names the client; without one, each request's
// Forwarded headers do.
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/ssl/ssl_stream.hpp>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "app/server/ConnectionCount.h"
#include "app/server/WebRoutes.h"

namespace quen {

class SnapshotFeed;
class TrustedProxies;
struct WebLimits;

// What a connection speaks over: plain TCP, or TLS over it.
using PlainStream = boost::beast::tcp_stream;
using TlsStream = boost::beast::ssl_stream<boost::beast::tcp_stream>;

// What the server holds open: told when a session's feed changes and when the server stops.
class WebPeer {
  public:
    virtual ~WebPeer() = default;
    virtual void feedChanged(const SnapshotFeed*) {}
    virtual void stop() = 0;
};

// What the connections share.
struct WebSite {
    const WebLimits& limits;
    const WebRoutes& routes;
    const TrustedProxies& proxies;
    std::unordered_set<WebPeer*> peers;
    // The streams that read each session's feed: a feed's change is told to them alone, so
    // that what one desktop publishes costs the same with a thousand sessions open as with one.
    std::unordered_multimap<const SnapshotFeed*, WebPeer*> readers;
};

template <class Stream>
class WebConnection : public WebPeer, public std::enable_shared_from_this<WebConnection<Stream>> {
  public:
    // proxied: the peer is a trusted proxy, whose word on the client's address counts.
    WebConnection(WebSite& site, Stream stream, ConnectionCount::Ticket ticket, bool proxied);
    ~WebConnection() override;
    void start();
    void stop() override;

  private:
    // A trusted proxy's PROXY header, when its connection starts with one; a malformed one
    // closes the connection.
    void readProxyHeader();
    // What the connection speaks: TLS first, or HTTP at once.
    void begin();
    void handshake();
    void readHead();
    void onHead(boost::system::error_code ec);
    void readBody();
    void onBody(boost::system::error_code ec);
    // Answers; then waits for the next request, or closes without dropping the answer.
    void respond(WebResponse response, bool keepAlive);
    // After the last answer (over TLS, after saying so to the client): what the client still
    // sends is read and thrown away for a moment, so that the close does not reset the
    // connection under the answer.
    void close();
    void drain();
    WebClient client() const { return {ticket_.address(), clientTls_}; }

    WebSite& site_;
    Stream stream_;
    ConnectionCount::Ticket ticket_;
    bool proxied_;
    bool namedByHeader_ = false;  // the PROXY header named the client, not the requests
    std::string proxy_;           // the trusted proxy's own address
    bool clientTls_;  // this connection is TLS, or the PROXY header says the client's was
    boost::beast::flat_buffer buffer_;
    std::optional<boost::beast::http::request_parser<boost::beast::http::string_body>> parser_;
    WebResponse response_;
    std::string refusal_;  // the plain-HTTP answer on a TLS port
    char drained_[4096];
};

extern template class WebConnection<PlainStream>;
extern template class WebConnection<TlsStream>;

}  // namespace quen
