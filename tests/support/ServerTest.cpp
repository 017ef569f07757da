#include "tests/support/ServerTest.h"

#include <unistd.h>

#include <algorithm>

#include "app/sessions/Session.h"

namespace quen::testing {

namespace fs = std::filesystem;

ServerTest::ServerTest() {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string("quen-") + test->test_suite_name() + "-" +
                       std::to_string(::getpid()) + "-" + test->name();
    std::replace(name.begin(), name.end(), '/', '-');  // a parameterised test's name
    root = fs::temp_directory_path() / name;
    fs::remove_all(root);
    fs::create_directories(root / "web");
}

ServerTest::~ServerTest() {
    if (server) server->stop();
    server.reset();
    sessions.reset();
    std::error_code ignored;
    fs::remove_all(root, ignored);
}

WebServerOptions ServerTest::serverOptions() const {
    WebServerOptions options;
    options.token = token;
    options.webDir = root / "web";
    return options;
}

void ServerTest::startServer(const WebServerOptions& options, const SessionLimits& limits) {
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
