#pragma once
// One client's connection to the web server, on the server's one thread: it reads a request
// head within the deadline, refuses at once what may not come in, reads the body within its
// limit, answers, and waits for the next request; an event stream it hands on.
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/parser.hpp>
#include <memory>
#include <optional>
#include <unordered_set>

#include "app/ConnectionCount.h"
#include "app/WebRoutes.h"

namespace quen {

class SnapshotFeed;
struct WebLimits;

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
    std::unordered_set<WebPeer*> peers;
};

class WebConnection : public WebPeer, public std::enable_shared_from_this<WebConnection> {
  public:
    WebConnection(WebSite& site, boost::asio::ip::tcp::socket socket,
                  ConnectionCount::Ticket ticket);
    ~WebConnection() override;
    void start();
    void stop() override;

  private:
    void readHead();
    void onHead(boost::system::error_code ec);
    void readBody();
    void onBody(boost::system::error_code ec);
    // Answers; then waits for the next request, or closes without dropping the answer:
    // what the client still sends is read and thrown away for a moment, so that the close
    // does not reset the connection under the answer.
    void respond(WebResponse response, bool keepAlive);
    void drain();

    WebSite& site_;
    boost::beast::tcp_stream stream_;
    ConnectionCount::Ticket ticket_;
    boost::beast::flat_buffer buffer_;
    std::optional<boost::beast::http::request_parser<boost::beast::http::string_body>> parser_;
    WebResponse response_;
    char drained_[4096];
};

}  // namespace quen
