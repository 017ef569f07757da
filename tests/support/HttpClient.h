#pragma once
// Clients for the web server's tests, all on one event loop of the test's own thread, and
// every wait bounded: an HTTP client that keeps its connection, and raw connections that
// send and read bytes as a hostile or streaming client would. Given a TLS context, each
// speaks TLS and takes only a server that the context trusts for 127.0.0.1.
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/asio/ssl/stream.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>
#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quen::testing {

using HttpFields = std::vector<std::pair<std::string, std::string>>;
using HttpReply = boost::beast::http::response<boost::beast::http::string_body>;

// A connection from `from` (any loopback address: 127.0.0.1, 127.0.0.2, ...) to the port;
// over TLS it is open once the handshake succeeded.
class RawConnection {
  public:
    RawConnection(boost::asio::io_context& io, int port, const std::string& from = "127.0.0.1",
                  boost::asio::ssl::context* tls = nullptr);
    bool isOpen() const { return open_; }
    // False when the bytes could not be sent within a few seconds.
    bool send(const std::string& bytes);
    // Reads until text has come, the server closed or the wait ran out; true when it came.
    bool readUntil(const std::string& text,
                   std::chrono::milliseconds wait = std::chrono::seconds(5));
    // True when the server closes the connection within the wait.
    bool closedWithin(std::chrono::milliseconds wait);
    const std::string& received() const { return received_; }
    boost::asio::ip::tcp::socket& socket() { return socket_; }
    // Calls f with what the connection reads and writes through: the socket or its TLS stream.
    template <class F>
    void withStream(F&& f) {
        if (tls_)
            f(*tls_);
        else
            f(socket_);
    }

  private:
    // Reads what comes next, until the deadline; false when nothing more will come.
    bool readMore(std::chrono::steady_clock::time_point until);

    boost::asio::io_context& io_;
    boost::asio::ip::tcp::socket socket_;
    std::optional<boost::asio::ssl::stream<boost::asio::ip::tcp::socket&>> tls_;
    std::string received_;
    bool open_ = false;
};

// Requests over one kept connection, opened again when the server closed it.
class HttpClient {
  public:
    HttpClient(boost::asio::io_context& io, int port, std::string from = "127.0.0.1",
               boost::asio::ssl::context* tls = nullptr);
    // Nothing when no answer came within a few seconds. The Host header is the server's
    // address, and a post's Content-Type JSON, unless fields say otherwise.
    std::optional<HttpReply> get(const std::string& target, const HttpFields& fields = {});
    std::optional<HttpReply> post(const std::string& target, const std::string& body,
                                  const HttpFields& fields = {});

  private:
    std::optional<HttpReply> request(bool isPost, const std::string& target,
                                     const std::string& body, const HttpFields& fields);
    std::optional<HttpReply> exchange(const std::string& request);

    boost::asio::io_context& io_;
    int port_;
    std::string from_;
    boost::asio::ssl::context* tls_;
    std::optional<RawConnection> connection_;
    boost::beast::flat_buffer buffer_;
};

}  // namespace quen::testing
