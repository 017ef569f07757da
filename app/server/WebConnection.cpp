/*
 * Drives a client's connection as a chain of asynchronous steps: an optional PROXY header, the TLS
 * handshake, then head, body and answer, and round again while the connection is kept alive. The
 * handler of the pending operation holds a shared pointer to the connection, so a handler that
 * returns without starting anything lets it go. Bytes read too far stay in buffer_ for the next
 * step, which is why the steps share it. A request for an event stream takes the stream and the
 * ticket away to an EventStream.
 */
#include "app/server/WebConnection.h"

#include <boost/asio/post.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/detect_ssl.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/write.hpp>
#include <sstream>
#include <type_traits>

#include "app/server/EventStream.h"
#include "app/server/ForwardedFor.h"
#include "app/server/ProxyHeader.h"
#include "app/server/TrustedProxies.h"
#include "app/server/WebServer.h"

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

template <class Stream>
constexpr bool kTls = std::is_same_v<Stream, TlsStream>;

// Ends that get no answer: the client is gone or its time is up. One that closes between two
// requests shows as end_of_stream.
bool isQuietEnd(const error_code& ec) {
    return ec == beast::error::timeout || ec == http::error::end_of_stream ||
           ec == asio::error::eof || ec == asio::error::operation_aborted ||
           ec == asio::error::connection_reset || ec == http::error::partial_message ||
           ec == asio::ssl::error::stream_truncated;
}

WebResponse tooLarge() {
    return WebRoutes::error(
        413, "a request body may be at most " + std::to_string(kMaxBodyBytes) + " bytes");
}

// The stream an event stream goes on with. A TLS stream moves whole, its state being behind a
// pointer; a plain one hands its socket to a stream of its own, which starts with no timer.
PlainStream handOff(PlainStream& stream) {
    return PlainStream(stream.release_socket());
}
TlsStream handOff(TlsStream& stream) {
    return std::move(stream);
}

}  // namespace

// proxy_ reads the address from ticket_, not from the parameter, which has been moved from by
// then; this needs ticket_ declared before proxy_.
template <class Stream>
WebConnection<Stream>::WebConnection(WebSite& site, Stream stream, ConnectionCount::Ticket ticket,
                                     bool proxied)
    : site_(site),
      stream_(std::move(stream)),
      ticket_(std::move(ticket)),
      proxied_(proxied),
      proxy_(ticket_.address()),
      clientTls_(kTls<Stream>) {}

template <class Stream>
WebConnection<Stream>::~WebConnection() {
    // peers holds bare pointers, so the entry must go before the object does. Erasing one that
    // start() never added does nothing.
    site_.peers.erase(this);
}

template <class Stream>
void WebConnection<Stream>::start() {
    site_.peers.insert(this);
    if (proxied_) return readProxyHeader();
    begin();
}

template <class Stream>
void WebConnection<Stream>::begin() {
    if constexpr (kTls<Stream>)
        handshake();
    else
        readHead();
}

template <class Stream>
void WebConnection<Stream>::readProxyHeader() {
    auto data = buffer_.data();
    std::span<const unsigned char> bytes(static_cast<const unsigned char*>(data.data()),
                                         data.size());
    if (!bytes.empty()) {
        // The bytes already read stay in buffer_, where the handshake or the HTTP parser finds
        // them.
        if (!startsProxyHeader(bytes)) return begin();
        const ProxyHeader header = quen::readProxyHeader(bytes);
        // Returning drops the connection, which closes it.
        if (header.state == ProxyHeader::State::Malformed) return;
        if (header.state != ProxyHeader::State::Incomplete) {
            buffer_.consume(header.length);
            // Set also when the header names no client and the proxy's own address stands: the
            // requests' Forwarded headers are then not consulted either.
            namedByHeader_ = true;
            clientTls_ = clientTls_ || header.tls;
            const std::string client = header.state == ProxyHeader::State::Proxied
                                           ? unmapped(header.client).to_string()
                                           : proxy_;
            if (!ticket_.moveTo(client)) return;
            return begin();
        }
    }
    auto& tcp = beast::get_lowest_layer(stream_);
    tcp.expires_after(site_.limits.headDeadline);
    tcp.async_read_some(buffer_.prepare(kMaxProxyHeaderBytes - buffer_.size()),
                        [self = this->shared_from_this()](error_code ec, std::size_t n) {
                            if (ec) return;
                            self->buffer_.commit(n);
                            self->readProxyHeader();
                        });
}

template <class Stream>
void WebConnection<Stream>::stop() {
    // A pending read or write completes with an error, on which its handler starts nothing more
    // and lets go of the connection.
    beast::get_lowest_layer(stream_).close();
}

template <class Stream>
void WebConnection<Stream>::handshake() {
    if constexpr (kTls<Stream>) {
        auto& tcp = beast::get_lowest_layer(stream_);
        tcp.expires_after(site_.limits.headDeadline);
        // Detection reads the first bytes into buffer_ without consuming them, so the handshake
        // below is given them as already received.
        beast::async_detect_ssl(
            tcp, buffer_, [self = this->shared_from_this()](error_code ec, bool tls) {
                if (ec) return;
                if (!tls) {
                    std::ostringstream text;
                    WebResponse answer = WebRoutes::error(
                        400, "this server speaks only HTTPS: open its address with https://");
                    answer.keep_alive(false);
                    answer.prepare_payload();
                    text << answer;
                    // Kept in a member because the write refers to the text until it completes,
                    // after this handler has returned. It goes to tcp, beneath the TLS layer, as
                    // no TLS was ever agreed.
                    self->refusal_ = text.str();
                    auto& tcp = beast::get_lowest_layer(self->stream_);
                    tcp.expires_after(self->site_.limits.transferDeadline);
                    return asio::async_write(tcp, asio::buffer(self->refusal_),
                                             [self](error_code ec, std::size_t) {
                                                 if (!ec) self->close();
                                             });
                }
                // Beast's check of this handler asks for the error alone; it is called with the
                // bytes used too.
                self->stream_.async_handshake(asio::ssl::stream_base::server, self->buffer_.data(),
                                              [self](error_code ec, std::size_t used = 0) {
                                                  // A client this server cannot agree with.
                                                  if (ec) return;
                                                  // Without this the HTTP parser would meet the
                                                  // handshake's own bytes as the start of a request.
                                                  self->buffer_.consume(used);
                                                  self->readHead();
                                              });
            });
    }
}

template <class Stream>
void WebConnection<Stream>::readHead() {
    // A parser serves one message, so each request gets a new one. buffer_ is kept, as it may
    // already hold the start of the next request.
    parser_.emplace();
    parser_->header_limit(kMaxHeadBytes);
    // The body's size is judged once the head has passed the token.
    parser_->body_limit(boost::none);
    beast::get_lowest_layer(stream_).expires_after(site_.limits.headDeadline);
    http::async_read_header(
        stream_, buffer_, *parser_,
        [self = this->shared_from_this()](error_code ec, std::size_t) { self->onHead(ec); });
}

template <class Stream>
void WebConnection<Stream>::onHead(error_code ec) {
    if (ec == http::error::header_limit)
        return respond(WebRoutes::error(431, "a request head may be at most " +
                                                 std::to_string(kMaxHeadBytes) + " bytes"),
                       false);
    if (isQuietEnd(ec)) return;
    if (ec) return respond(WebRoutes::error(400, "this is not an HTTP request"), false);
    const auto& head = parser_->get();
    // Behind a trusted proxy that sent no PROXY header, each request names its client; one
    // whose address is at its cap closes the connection, as at the accept.
    if (proxied_ && !namedByHeader_) {
        // The client can differ from request to request on one proxy connection, so the ticket
        // moves each time; a request that names none counts for the proxy.
        auto client = forwardedClient(head, site_.proxies);
        if (!ticket_.moveTo(client ? client->to_string() : proxy_)) return;
    }
    if (auto refusal = site_.routes.refuse(head, client())) {
        // With the request read to its end the connection can go on. Otherwise its unread body
        // would be taken for the next head, so the connection closes.
        if (parser_->is_done()) return respond(std::move(*refusal), head.keep_alive());
        return respond(std::move(*refusal), false);
    }
    if (parser_->is_done()) return onBody({});
    // A declared length over the limit is refused before the body is read. A chunked body declares
    // none and is caught by body_limit during the read, in onBody().
    auto length = parser_->content_length();
    if (length && *length > kMaxBodyBytes) return respond(tooLarge(), false);
    parser_->body_limit(kMaxBodyBytes);
    // Such a client may hold its body back until told to go on; it is told only here, once the
    // head has passed.
    if (beast::iequals(head[http::field::expect], "100-continue")) {
        static constexpr std::string_view kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
        beast::get_lowest_layer(stream_).expires_after(site_.limits.transferDeadline);
        return asio::async_write(stream_, asio::buffer(kContinue),
                                 [self = this->shared_from_this()](error_code ec, std::size_t) {
                                     if (!ec) self->readBody();
                                 });
    }
    readBody();
}

template <class Stream>
void WebConnection<Stream>::readBody() {
    beast::get_lowest_layer(stream_).expires_after(site_.limits.transferDeadline);
    http::async_read(
        stream_, buffer_, *parser_,
        [self = this->shared_from_this()](error_code ec, std::size_t) { self->onBody(ec); });
}

template <class Stream>
void WebConnection<Stream>::onBody(error_code ec) {
    if (ec == http::error::body_limit) return respond(tooLarge(), false);
    if (ec) return;
    if (WebRoutes::isEventStream(parser_->get())) {
        // Looked up again because the session may have ended since refuse() saw it.
        auto session = site_.routes.sessionOf(parser_->get());
        if (!session) return respond(WebRoutes::error(403, "this page's session has ended"), false);
        // The connection gives up its stream and ticket here and starts nothing more, so it goes
        // away after this handler.
        auto stream = std::make_shared<EventStream<Stream>>(site_, handOff(stream_),
                                                            std::move(ticket_), std::move(session),
                                                            WebRoutes::ticketOf(parser_->get()));
        return stream->start();
    }
    bool keepAlive = parser_->get().keep_alive();
    if (site_.routes.answersLater(parser_->get()))
        return site_.routes.answerLater(
            parser_->get(), client(),
            [self = this->shared_from_this(), keepAlive](WebResponse response) {
                // Whatever thread gives the answer, posting runs respond() on the stream's
                // executor. self keeps the parser, and with it the request, alive until then.
                auto executor = self->stream_.get_executor();
                asio::post(executor, [self = std::move(self), keepAlive,
                                      response = std::move(response)]() mutable {
                    self->respond(std::move(response), keepAlive);
                });
            });
    respond(site_.routes.answer(parser_->get(), client()), keepAlive);
}

template <class Stream>
void WebConnection<Stream>::respond(WebResponse response, bool keepAlive) {
    // The write refers to response_ until it completes, so the answer has to be a member and not a
    // local.
    response_ = std::move(response);
    response_.keep_alive(keepAlive);
    response_.prepare_payload();
    beast::get_lowest_layer(stream_).expires_after(site_.limits.transferDeadline);
    http::async_write(
        stream_, response_,
        [self = this->shared_from_this(), keepAlive](error_code ec, std::size_t) {
            if (ec) return;
            if (keepAlive) return self->readHead();
            if constexpr (kTls<Stream>) {
                beast::get_lowest_layer(self->stream_).expires_after(kDrainTime);
                // The result is ignored: whether or not the client answered the TLS close, the TCP
                // side still has to be closed.
                return self->stream_.async_shutdown([self](error_code) { self->close(); });
            }
            self->close();
        });
}

template <class Stream>
void WebConnection<Stream>::close() {
    auto& tcp = beast::get_lowest_layer(stream_);
    error_code ignored;
    tcp.socket().shutdown(asio::socket_base::shutdown_send, ignored);
    // Covers the whole drain, since drain() does not renew it: a client that keeps sending is cut
    // off after a second, and the read then fails and ends the loop.
    tcp.expires_after(kDrainTime);
    drain();
}

template <class Stream>
void WebConnection<Stream>::drain() {
    beast::get_lowest_layer(stream_).async_read_some(
        asio::buffer(drained_), [self = this->shared_from_this()](error_code ec, std::size_t) {
            if (!ec) self->drain();
        });
}

// The members are defined only here, so the two instances that the header declares extern must be
// made here.
template class WebConnection<PlainStream>;
template class WebConnection<TlsStream>;

}  // namespace quen
