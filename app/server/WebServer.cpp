/*
 * Listens on the server's port, and on a loopback port for metrics when one is set, and turns each
 * admitted socket into a WebConnection. start binds and queues the first accepts on the caller's
 * thread, then launches the one thread that runs the io_context. From then on other threads reach
 * the acceptors, timers and peer sets only through asio::post, so these need no locks. stop posts
 * the shutdown, joins the thread and then unhooks the feed callback.
 */
#include "app/server/WebServer.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/asio/steady_timer.hpp>
#include <stdexcept>
#include <vector>

#include "app/server/ConnectionCount.h"
#include "app/server/TrustedProxies.h"
#include "app/server/WebConnection.h"
#include "app/server/WebRoutes.h"
#include "app/sessions/Logins.h"
#include "app/sessions/Sessions.h"
#include "app/sessions/SnapshotFeed.h"
#include "app/sessions/WebGuard.h"

namespace quen {

namespace {

namespace asio = boost::asio;
using boost::system::error_code;
using tcp = asio::ip::tcp;

// Out of descriptors, the server waits this long before it takes connections again.
constexpr auto kAcceptPause = std::chrono::milliseconds(50);
// How long stopping waits for the streams to say that the server stops.
constexpr auto kStopGrace = std::chrono::seconds(1);

}  // namespace

struct WebServer::Loop {
    Loop(const WebServerOptions& options, Sessions& sessions)
        : routes(options, sessions),
          metricsRoutes(options, sessions, WebRoutes::MetricsOnly),
          count(options.limits.connectionsPerAddress, options.limits.connections),
          site{options.limits, routes, options.trustedProxies, {}, {}},
          metricsSite{options.limits, metricsRoutes, noProxies, {}, {}},
          tls(options.tls) {}

    // The metrics' own port: plain HTTP on loopback, no proxy.
    void acceptMetrics() {
        metricsAcceptor.async_accept([this](error_code ec, tcp::socket socket) {
            // Closing the acceptor ends the chain of accepts: the pending one completes as
            // aborted, and is_open catches one that had already succeeded and was queued when the
            // close ran.
            if (ec == asio::error::operation_aborted || !metricsAcceptor.is_open()) return;
            error_code peerError;
            auto peer = socket.remote_endpoint(peerError);
            if (!ec && !peerError)
                if (auto ticket = count.admit(unmapped(peer.address()).to_string()))
                    std::make_shared<WebConnection<PlainStream>>(
                        metricsSite, PlainStream(std::move(socket)), std::move(ticket), false)
                        ->start();
            // The next accept follows at once even when this client was refused; only a failed
            // accept waits, since retrying at once could spin.
            if (!ec) return acceptMetrics();
            metricsPause.expires_after(kAcceptPause);
            metricsPause.async_wait([this](error_code e) {
                if (!e) acceptMetrics();
            });
        });
    }

    void accept() {
        acceptor.async_accept([this](error_code ec, tcp::socket socket) {
            if (ec == asio::error::operation_aborted || !acceptor.is_open()) return;
            if (ec) {
                pause.expires_after(kAcceptPause);
                // Cancelling the pause sets e, so no new accept starts. If the pause had already
                // run out, the accept begun here fails on the closed acceptor and its handler
                // returns at the is_open check.
                return pause.async_wait([this](error_code e) {
                    if (!e) accept();
                });
            }
            error_code peerError;
            // A client may hang up before it is accepted; from then holds no real address, and the
            // ticket below stays empty without using it.
            auto peer = socket.remote_endpoint(peerError);
            const auto from = unmapped(peer.address());
            const bool proxied = !peerError && site.proxies.trusts(from);
            auto ticket = peerError ? ConnectionCount::Ticket()
                          : proxied ? count.admitProxied(from.to_string())
                                    : count.admit(from.to_string());
            // Without a ticket the socket closes as the handler returns, with no answer sent. With
            // one, the ticket moves into the connection, to which no owning pointer is kept here.
            if (ticket) {
                if (tls)
                    std::make_shared<WebConnection<TlsStream>>(
                        site, TlsStream(std::move(socket), *tls), std::move(ticket), proxied)
                        ->start();
                else
                    std::make_shared<WebConnection<PlainStream>>(
                        site, PlainStream(std::move(socket)), std::move(ticket), proxied)
                        ->start();
            }
            accept();
        });
    }

    // Stops the loop once every connection has gone, or when the time runs out.
    void finish(std::chrono::steady_clock::time_point until) {
        // io.stop makes run return even with handlers pending. Until then this looks again every
        // 10 ms, so a limit of one second allows about 100 looks.
        if ((site.peers.empty() && metricsSite.peers.empty()) ||
            std::chrono::steady_clock::now() >= until)
            return io.stop();
        grace.expires_after(std::chrono::milliseconds(10));
        grace.async_wait([this, until](error_code) { finish(until); });
    }

    // Every open connection and stream hears of it.
    template <class... Args>
    void tellPeers(void (WebPeer::*what)(Args...), Args... args) {
        for (WebSite* of : {&site, &metricsSite}) {
            // The call may end connections and so change the set, hence the walk over a copy; the
            // contains check skips a pointer whose connection went during the walk.
            std::vector<WebPeer*> peers(of->peers.begin(), of->peers.end());
            for (WebPeer* p : peers)
                if (of->peers.contains(p)) (p->*what)(args...);
        }
    }

    // The streams of the feed hear that it changed.
    void tellReaders(const SnapshotFeed* feed) {
        // Gathered first, since feedChanged may alter the readers while they are walked. The feed
        // pointer serves only as a key.
        std::vector<WebPeer*> readers;
        auto [from, to] = site.readers.equal_range(feed);
        for (auto it = from; it != to; ++it) readers.push_back(it->second);
        for (WebPeer* p : readers)
            if (site.peers.contains(p)) p->feedChanged(feed);
    }

    // What the connections use outlives the loop, whose end destroys the connections
    // still waiting in it.
    WebRoutes routes;
    WebRoutes metricsRoutes;
    // Both ports draw on this one count, so metrics connections use up the same limits.
    ConnectionCount count;
    TrustedProxies noProxies;
    WebSite site;
    WebSite metricsSite;
    std::shared_ptr<asio::ssl::context> tls;
    asio::io_context io;
    tcp::acceptor acceptor{io};
    tcp::acceptor metricsAcceptor{io};
    asio::steady_timer pause{io};
    asio::steady_timer metricsPause{io};
    asio::steady_timer grace{io};
};

// The loop is built from options_, not from the parameter, which has been moved from. Its routes
// keep a reference, so options_ must be declared before loop_.
WebServer::WebServer(WebServerOptions options, Sessions& sessions)
    : options_(std::move(options)),
      sessions_(sessions),
      loop_(std::make_unique<Loop>(options_, sessions)) {}

// Destroying a std::thread that is still joinable would end the program.
WebServer::~WebServer() {
    stop();
}

std::string WebServer::address() const {
    // People log in; the token is for the one shared person alone.
    return options_.scheme() + urlHost(options_.host) + ":" + std::to_string(port_) +
           (options_.logins ? "/" : "/?token=" + options_.token);
}

void WebServer::start() {
    error_code ec;
    tcp::endpoint at;
    if (auto address = asio::ip::make_address(options_.host, ec); !ec) {
        at = {address, static_cast<unsigned short>(options_.port)};
    } else {
        // A name, such as localhost: the first address it stands for.
        tcp::resolver resolver(loop_->io);
        auto found = resolver.resolve(options_.host, std::to_string(options_.port),
                                      tcp::resolver::numeric_service, ec);
        // An empty result must become an error, or begin() below would be dereferenced with
        // nothing there.
        if (!ec && found.empty()) ec = asio::error::host_not_found;
        if (!ec) at = found.begin()->endpoint();
        // The rule let a loopback name through as loopback: it must stay so.
        if (!ec && isLoopbackHost(options_.host) && !at.address().is_loopback())
            throw std::runtime_error("cannot listen on " + options_.host + ": it names " +
                                     at.address().to_string() + ", not a loopback address");
    }
    if (!ec) {
        tcp::acceptor& acceptor = loop_->acceptor;
        // Each step runs only if those before it succeeded, so ec keeps the first failure for the
        // message below. reuse_address must be set before bind to affect it.
        acceptor.open(at.protocol(), ec);
        if (!ec) acceptor.set_option(tcp::acceptor::reuse_address(true), ec);
        if (!ec) acceptor.bind(at, ec);
        // Connections a burst brings wait in the system's queue, as many as it allows.
        if (!ec) acceptor.listen(asio::socket_base::max_listen_connections, ec);
        if (!ec) acceptor.set_option(tcp::no_delay(true), ec);
        // With port 0 the system picks the port, so the real one is read back.
        if (!ec) port_ = acceptor.local_endpoint().port();
    }
    if (ec)
        throw std::runtime_error("cannot listen on " + urlHost(options_.host) +
                                 (options_.port ? ":" + std::to_string(options_.port) : "") + ": " +
                                 ec.message());
    Loop& loop = *loop_;
    if (options_.metricsPort >= 0) {
        tcp::endpoint metricsAt{asio::ip::make_address("127.0.0.1"),
                                static_cast<unsigned short>(options_.metricsPort)};
        tcp::acceptor& metrics = loop.metricsAcceptor;
        metrics.open(metricsAt.protocol(), ec);
        if (!ec) metrics.set_option(tcp::acceptor::reuse_address(true), ec);
        if (!ec) metrics.bind(metricsAt, ec);
        if (!ec) metrics.listen(asio::socket_base::max_listen_connections, ec);
        if (ec)
            throw std::runtime_error("cannot listen for metrics on 127.0.0.1:" +
                                     std::to_string(options_.metricsPort) + ": " + ec.message());
        metricsPort_ = metrics.local_endpoint().port();
        loop.metricsRoutes.setPort(metricsPort_);
        loop.acceptMetrics();
    }
    loop.routes.setPort(port_);
    // The stream compares the feed with its own and never reads it through this pointer.
    sessions_.onFeedChange([&loop](const SnapshotFeed* feed) {
        // Feeds may change on other threads, so the lookup in site.readers is posted to the loop's
        // own.
        asio::post(loop.io, [&loop, feed] { loop.tellReaders(feed); });
    });
    // Queued before the thread starts, because run returns at once when the loop has no work.
    loop.accept();
    thread_ = std::thread([&loop] { loop.io.run(); });
}

// Before start, or when called again, this returns at the joinable check. It must not run on the
// loop's own thread, which cannot join itself. The feeds close while the loop still runs, so that
// the streams have time to end.
void WebServer::stop() {
    // No password check answers into the loop once it has gone.
    if (options_.logins) options_.logins->stop();
    sessions_.closeFeeds();
    if (!thread_.joinable()) return;
    Loop& loop = *loop_;
    asio::post(loop.io, [&loop] {
        error_code ignored;
        // The acceptors close before the peers are told, so that no connection joins afterwards
        // and misses it.
        loop.acceptor.close(ignored);
        loop.metricsAcceptor.close(ignored);
        loop.pause.cancel();
        loop.metricsPause.cancel();
        loop.tellPeers(&WebPeer::stop);
        loop.finish(std::chrono::steady_clock::now() + kStopGrace);
    });
    thread_.join();
    // The callback refers to the loop, so it is dropped before the destructor can free it.
    sessions_.onFeedChange({});
}

}  // namespace quen
