/*
 * Runs one connection as a chain of asynchronous steps: readHead, onHead, readBody, onBody,
 * respond, then back to readHead or on to drain. Each pending step holds a shared pointer to the
 * connection, so it lives as long as something is pending. A handler that returns without starting
 * another step thereby ends it, and the destructor takes it out of the site's peers.
 */
#include "app/WebConnection.h"

#include <boost/asio/post.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/write.hpp>

#include "app/EventStream.h"
#include "app/WebServer.h"

namespace quen {

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using boost::system::error_code;

constexpr std::uint32_t kMaxHeadBytes = 8192;
constexpr std::uint64_t kMaxBodyBytes = 1 << 20;
// How long a refused client may go on sending before the connection closes under it.
constexpr auto kDrainTime = std::chrono::seconds(1);

// Ends that get no answer: the deadline passed, the client left, or stop() cancelled the read.
bool isQuietEnd(const error_code& ec) {
    return ec == beast::error::timeout || ec == http::error::end_of_stream ||
           ec == asio::error::eof || ec == asio::error::operation_aborted ||
           ec == asio::error::connection_reset || ec == http::error::partial_message;
}

WebResponse tooLarge() {
    return WebRoutes::error(
        413, "a request body may be at most " + std::to_string(kMaxBodyBytes) + " bytes");
}

}  // namespace

WebConnection::WebConnection(WebSite& site, asio::ip::tcp::socket socket,
                             ConnectionCount::Ticket ticket)
    : site_(site), stream_(std::move(socket)), ticket_(std::move(ticket)) {}

WebConnection::~WebConnection() {
    // The set holds raw pointers, so the entry must go before the object does.
    site_.peers.erase(this);
}

void WebConnection::start() {
    site_.peers.insert(this);
    readHead();
}

void WebConnection::stop() {
    // Closing cancels what is pending; the handlers then get an error and let go of the
    // connection.
    stream_.close();
}

void WebConnection::readHead() {
    // A parser reads just one message, so each request gets a new one. buffer_ is kept, as it may
    // already hold the start of the next request.
    parser_.emplace();
    parser_->header_limit(kMaxHeadBytes);
    // The body's size is judged once the head has passed the token.
    parser_->body_limit(boost::none);
    stream_.expires_after(site_.limits.headDeadline);
    http::async_read_header(
        stream_, buffer_, *parser_,
        [self = shared_from_this()](error_code ec, std::size_t) { self->onHead(ec); });
}

void WebConnection::onHead(error_code ec) {
    // Tested ahead of the general error, which would answer 400 instead of 431.
    if (ec == http::error::header_limit)
        return respond(WebRoutes::error(431, "a request head may be at most " +
                                                 std::to_string(kMaxHeadBytes) + " bytes"),
                       false);
    if (isQuietEnd(ec)) return;
    if (ec) return respond(WebRoutes::error(400, "this is not an HTTP request"), false);
    const auto& head = parser_->get();
    if (auto refusal = site_.routes.refuse(head)) {
        // The connection can be kept only when the request is fully read; bytes of an unread body
        // would be taken for the next request's head.
        if (parser_->is_done()) return respond(std::move(*refusal), head.keep_alive());
        return respond(std::move(*refusal), false);
    }
    if (parser_->is_done()) return onBody({});
    auto length = parser_->content_length();
    // An announced length is judged before any reading: 1048576 bytes pass, 1048577 are refused. A
    // chunked body announces none, so the limit set next catches it during the read.
    if (length && *length > kMaxBodyBytes) return respond(tooLarge(), false);
    parser_->body_limit(kMaxBodyBytes);
    if (beast::iequals(head[http::field::expect], "100-continue")) {
        // Static, because the write goes on after this function returns and the buffer does not
        // own its bytes.
        static constexpr std::string_view kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
        stream_.expires_after(site_.limits.transferDeadline);
        return asio::async_write(stream_, asio::buffer(kContinue),
                                 [self = shared_from_this()](error_code ec, std::size_t) {
                                     if (!ec) self->readBody();
                                 });
    }
    readBody();
}

void WebConnection::readBody() {
    stream_.expires_after(site_.limits.transferDeadline);
    http::async_read(stream_, buffer_, *parser_,
                     [self = shared_from_this()](error_code ec, std::size_t) { self->onBody(ec); });
}

void WebConnection::onBody(error_code ec) {
    if (ec == http::error::body_limit) return respond(tooLarge(), false);
    if (ec) return;
    if (WebRoutes::isEventStream(parser_->get())) {
        auto session = site_.routes.sessionOf(parser_->get());
        if (!session) return respond(WebRoutes::error(403, "this page's session has ended"), false);
        // An event stream stays open without a deadline. The socket and the count ticket move to
        // it, and as nothing more is started here, this connection ends with the handler.
        stream_.expires_never();
        auto stream =
            std::make_shared<EventStream>(site_, stream_.release_socket(), std::move(ticket_),
                                          std::move(session), WebRoutes::ticketOf(parser_->get()));
        return stream->start();
    }
    bool keepAlive = parser_->get().keep_alive();
    if (site_.routes.answersLater(parser_->get()))
        return site_.routes.answerLater(
            parser_->get(), ticket_.address(),
            [self = shared_from_this(), keepAlive](WebResponse response) {
                // The answer may come from another thread, so respond is posted to the stream's
                // executor. Until then the captured self alone keeps the connection alive, since
                // no read or write is pending.
                auto executor = self->stream_.get_executor();
                asio::post(executor, [self = std::move(self), keepAlive,
                                      response = std::move(response)]() mutable {
                    self->respond(std::move(response), keepAlive);
                });
            });
    respond(site_.routes.answer(parser_->get()), keepAlive);
}

void WebConnection::respond(WebResponse response, bool keepAlive) {
    // Kept in a member because the asynchronous write refers to it until it completes.
    response_ = std::move(response);
    response_.keep_alive(keepAlive);
    response_.prepare_payload();
    stream_.expires_after(site_.limits.transferDeadline);
    http::async_write(
        stream_, response_, [self = shared_from_this(), keepAlive](error_code ec, std::size_t) {
            if (ec) return;
            if (keepAlive) return self->readHead();
            error_code ignored;
            self->stream_.socket().shutdown(asio::socket_base::shutdown_send, ignored);
            // Set once for the whole draining and not renewed by drain(), so a client that keeps
            // sending cannot hold the connection open past it.
            self->stream_.expires_after(kDrainTime);
            self->drain();
        });
}

// Each read overwrites the last; the loop ends when the client closes, an error comes or the
// deadline passes.
void WebConnection::drain() {
    stream_.async_read_some(asio::buffer(drained_),
                            [self = shared_from_this()](error_code ec, std::size_t) {
                                if (!ec) self->drain();
                            });
}

}  // namespace quen
