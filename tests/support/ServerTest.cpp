/*
 * Starts and stops the web server for a test. startServer() must come before origin(), which asks
 * the running server for its port.
 */
#include "tests/support/ServerTest.h"

#include "app/sessions/Session.h"

namespace quen::testing {

namespace fs = std::filesystem;

ServerTest::ServerTest() {
    fs::create_directories(root / "web");
}

ServerTest::~ServerTest() {
    if (server) server->stop();
}

WebServerOptions ServerTest::serverOptions() const {
    WebServerOptions options;
    options.token = token;
    options.webDir = root / "web";
    return options;
}

void ServerTest::startServer(const WebServerOptions& options, const SessionLimits& limits) {
    // The old server goes first, because it was built on the Sessions object that is replaced
    // next.
    if (server) server->stop();
    server.reset();
    sessions = std::make_unique<Sessions>(clock, limits, Session::Runner());
    server = std::make_unique<WebServer>(options, *sessions);
    server->start();
}

std::string ServerTest::origin() const {
    return "http://127.0.0.1:" + std::to_string(server->port());
}

}  // namespace quen::testing
