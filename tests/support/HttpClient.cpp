/*
 * Makes blocking calls with time limits out of Boost.Asio's asynchronous operations: each call
 * starts one operation, then runs the shared event loop on the calling thread until the handler
 * sets a flag. Other work queued on that loop proceeds meanwhile. The handlers write to the
 * caller's locals by reference, so a call must not return before its handler has run, even after a
 * timeout. HTTP requests are turned into text, sent through the raw connection and parsed from its
 * stream, with the connection and its read buffer kept for the next request.
 */
#include "tests/support/HttpClient.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/ssl/host_name_verification.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/write.hpp>
#include <sstream>

namespace quen::testing {

namespace asio = boost::asio;
namespace http = boost::beast::http;
using boost::system::error_code;
using tcp = asio::ip::tcp;

namespace {

// Bounds each step on its own: connect, handshake, send and reply can each take this long.
constexpr auto kWait = std::chrono::seconds(5);

// Runs the loop until done or the wait runs out; what did not finish is cancelled, and its
// handler has run when this returns.
bool runFor(asio::io_context& io, tcp::socket& socket, const bool& done,
            std::chrono::milliseconds wait) {
    // A loop that ran out of work stays stopped, and would return at once without this.
    io.restart();
    auto until = std::chrono::steady_clock::now() + wait;
    // run_one_until returns 0 at the deadline or when no work is left; done is a reference, so a
    // handler's change is seen on the next turn.
    while (!done && io.run_one_until(until)) {
    }
    if (done) return true;
    error_code ignored;
    // The cancelled operation still completes, with an error, and its handler writes to the
    // caller's locals. The loop below therefore runs until done, and the result stays false
    // whatever the handler reported.
    socket.cancel(ignored);
    io.restart();
    while (!done) io.run_one();
    return false;
}

}  // namespace

// Network errors do not throw; they leave open_ false, which callers read through isOpen().
RawConnection::RawConnection(asio::io_context& io, int port, const std::string& from,
                             asio::ssl::context* tls)
    : io_(io), socket_(io) {
    tcp::socket& socket = socket_;
    error_code ec;
    socket.open(tcp::v4(), ec);
    // Port 0 lets the system choose the local port; only the source address is fixed.
    if (!ec) socket.bind({asio::ip::make_address_v4(from), 0}, ec);
    if (ec) return;
    bool done = false;
    tcp::endpoint to{asio::ip::make_address_v4("127.0.0.1"), static_cast<unsigned short>(port)};
    socket.async_connect(to, [&](error_code e) {
        ec = e;
        done = true;
    });
    open_ = runFor(io_, socket, done, kWait) && !ec;
    if (!open_ || !tls) return;
    // The TLS stream only refers to socket_, so cancelling the socket in runFor also ends TLS
    // operations.
    tls_.emplace(socket_, *tls);
    tls_->set_verify_mode(asio::ssl::verify_peer);
    tls_->set_verify_callback(asio::ssl::host_name_verification("127.0.0.1"));
    // Still true from the connect; without the reset runFor would return before the handshake had
    // run.
    done = false;
    tls_->async_handshake(asio::ssl::stream_base::client, [&](error_code e) {
        ec = e;
        done = true;
    });
    open_ = runFor(io_, socket, done, kWait) && !ec;
}

bool RawConnection::send(const std::string& bytes) {
    if (!open_) return false;
    bool done = false;
    error_code ec;
    withStream([&](auto& stream) {
        asio::async_write(stream, asio::buffer(bytes), [&](error_code e, std::size_t) {
            ec = e;
            done = true;
        });
    });
    // A failed or late send may have left part of the bytes on the wire, so the connection counts
    // as closed from here on.
    if (!runFor(io_, socket_, done, kWait) || ec) open_ = false;
    return open_;
}

// A false result has two meanings: when time ran out open_ stays true, and when the read failed or
// the stream ended it becomes false. closedWithin relies on that difference.
bool RawConnection::readMore(std::chrono::steady_clock::time_point until) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        until - std::chrono::steady_clock::now());
    if (!open_ || left.count() <= 0) return false;
    char chunk[4096];
    bool done = false;
    error_code ec;
    std::size_t got = 0;
    withStream([&](auto& stream) {
        stream.async_read_some(asio::buffer(chunk), [&](error_code e, std::size_t n) {
            ec = e;
            got = n;
            done = true;
        });
    });
    if (!runFor(io_, socket_, done, left)) return false;
    // Appended before the error is looked at, so bytes that came along with it are kept.
    received_.append(chunk, got);
    if (ec) open_ = false;
    return open_;
}

// Searches everything received since the connection opened, so text that came earlier counts at
// once. The search after the loop finds text whose last bytes arrived together with the close.
bool RawConnection::readUntil(const std::string& text, std::chrono::milliseconds wait) {
    auto until = std::chrono::steady_clock::now() + wait;
    while (received_.find(text) == std::string::npos && readMore(until)) {
    }
    return received_.find(text) != std::string::npos;
}

// Also true if the connection never opened or had failed before; bytes read while waiting are
// added to received_.
bool RawConnection::closedWithin(std::chrono::milliseconds wait) {
    auto until = std::chrono::steady_clock::now() + wait;
    while (readMore(until)) {
    }
    return !open_;
}

// Connects nothing yet: the first request does. The loop and the TLS context are not owned and
// must outlive the client.
HttpClient::HttpClient(asio::io_context& io, int port, std::string from, asio::ssl::context* tls)
    : io_(io), port_(port), from_(std::move(from)), tls_(tls) {}

std::optional<HttpReply> HttpClient::get(const std::string& target, const HttpFields& fields) {
    return request(false, target, "", fields);
}

std::optional<HttpReply> HttpClient::post(const std::string& target, const std::string& body,
                                          const HttpFields& fields) {
    return request(true, target, body, fields);
}

std::optional<HttpReply> HttpClient::request(bool isPost, const std::string& target,
                                             const std::string& body, const HttpFields& fields) {
    http::request<http::string_body> req{isPost ? http::verb::post : http::verb::get, target, 11};
    req.set(http::field::host, "127.0.0.1:" + std::to_string(port_));
    if (isPost) {
        req.set(http::field::content_type, "application/json");
        req.body() = body;
    }
    // Set after the defaults, so a field of the same name replaces them; of two equal names given,
    // the last one stays.
    for (const auto& [name, value] : fields) req.set(name, value);
    // Derives the length header from the body, so the body must be in place by now.
    req.prepare_payload();
    std::ostringstream text;
    text << req;
    // A kept connection the server has closed meanwhile fails at once; the second try
    // opens a new one.
    for (int attempt = 0; attempt < 2; ++attempt) {
        // isOpen() knows only what earlier reads and writes revealed. A failure on a reused
        // connection leads to one more try with the same bytes; a failure on a new one ends the
        // loop.
        bool reused = connection_ && connection_->isOpen();
        if (!reused) {
            connection_.emplace(io_, port_, from_, tls_);
            // Bytes left from the old connection would be parsed as the start of the new reply.
            buffer_.clear();
        }
        if (auto reply = exchange(text.str())) return reply;
        if (!reused) break;
        connection_.reset();
    }
    return std::nullopt;
}

std::optional<HttpReply> HttpClient::exchange(const std::string& request) {
    if (!connection_->send(request)) return std::nullopt;
    http::response_parser<http::string_body> parser;
    // Lifts the parser's default limit on the body, so large replies are read whole.
    parser.body_limit(boost::none);
    bool done = false;
    error_code ec;
    tcp::socket& socket = connection_->socket();
    connection_->withStream([&](auto& stream) {
        // A read may take in more than one reply's bytes; buffer_ is a member so that the surplus
        // is there for the next exchange.
        http::async_read(stream, buffer_, parser, [&](error_code e, std::size_t) {
            ec = e;
            done = true;
        });
    });
    // The stream may now stand in the middle of a reply, so the connection cannot serve another
    // request.
    if (!runFor(io_, socket, done, kWait) || ec) {
        connection_.reset();
        return std::nullopt;
    }
    HttpReply reply = parser.release();
    if (!reply.keep_alive()) connection_.reset();
    return reply;
}

}  // namespace quen::testing
