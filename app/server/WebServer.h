#pragma once
// The HTTP side of quen serve: the page and its files, the pictures of the Quen directory,
// the snapshot streams (/events) and the input (/input) of the sessions. It runs one event
// loop on a thread of its own, so that no client, however slow, holds up another, and
// touches a session's desktop only through its input queue and its snapshot feed.
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "app/server/TrustedProxies.h"

namespace boost::asio::ssl {
class context;
}

namespace quen {

class Health;
class Logins;
class ServerCounts;
class ServerLog;
class Sessions;

// What clients may hold of the server.
struct WebLimits {
    // From a connection's start, or its last answer, until its request head has come.
    std::chrono::milliseconds headDeadline = std::chrono::seconds(5);
    // For a request's body once its head has come, and for each answer to be taken.
    std::chrono::milliseconds transferDeadline = std::chrono::seconds(10);
    // Connections open at once, from one client address and in all; one more is closed
    // as it comes.
    std::size_t connectionsPerAddress = 64;
    std::size_t connections = 512;
};

struct WebServerOptions {
    std::string host = "127.0.0.1";
    int port = 0;  // 0: any free port
    std::string token;
    std::filesystem::path webDir;
    std::filesystem::path picturesDir;
    std::filesystem::path formsDir;  // the designs the start page lists
    // The design schema, which the designer's inspector types its fields from.
    std::filesystem::path schemaFile;
    WebLimits limits;
    // The peers whose PROXY header or Forwarded headers name the client (--trusted-proxy).
    TrustedProxies trustedProxies;
    // The people who may log in; without them the token admits, as one shared person.
    std::shared_ptr<Logins> logins;
    // The tokened address may design forms (quen design, quen serve --design). With people
    // to log in, those whom the users file marks as designers may, and no one else.
    bool design = false;
    // HTTPS with this certificate and key (makeTlsContext); none: plain HTTP.
    std::shared_ptr<boost::asio::ssl::context> tls;
    std::string scheme() const { return tls ? "https://" : "http://"; }
    // What /healthz answers from; none: always serving.
    std::shared_ptr<Health> health;
    // What /metrics counts; none: no metrics.
    std::shared_ptr<ServerCounts> counts;
    // /metrics on the server's own port, for requests that carry this token as a bearer.
    std::string metricsToken;
    // /metrics alone on this port of 127.0.0.1, no token needed (0: a free port); -1: none.
    int metricsPort = -1;
    // Where logins are logged; none: nowhere.
    std::shared_ptr<ServerLog> log;
};

class WebServer {
  public:
    WebServer(WebServerOptions options, Sessions& sessions);
    ~WebServer();
    WebServer(const WebServer&) = delete;
    WebServer& operator=(const WebServer&) = delete;

    // Binds and serves; throws std::runtime_error when the address cannot be bound.
    void start();
    // Closes the sessions' feeds, which ends the streams, then every connection, and waits
    // for the thread.
    void stop();
    int port() const { return port_; }
    // The port /metrics has to itself, once started; -1 when there is none.
    int metricsPort() const { return metricsPort_; }
    // The address to open, its scheme, and the token when the token admits.
    std::string address() const;

  private:
    struct Loop;

    WebServerOptions options_;
    Sessions& sessions_;
    std::unique_ptr<Loop> loop_;
    std::thread thread_;
    int port_ = 0;
    int metricsPort_ = -1;
};

}  // namespace quen
