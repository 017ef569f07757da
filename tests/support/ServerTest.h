#pragma once
// A test against a real web server on a free port of 127.0.0.1: a folder of the test's own
// with the page's folder web/ in it, a manual clock, and the server started afresh (with new
// sessions, none open) as often as the test asks. The server stops and the folder goes when
// the test ends.
#include <gtest/gtest.h>

#include <boost/asio/io_context.hpp>
#include <filesystem>
#include <memory>
#include <string>

#include "app/server/WebServer.h"
#include "app/sessions/Sessions.h"
#include "host/core/Clock.h"
#include "tests/support/TempFolder.h"

namespace quen::testing {

class ServerTest : public ::testing::Test {
  protected:
    ServerTest();
    ~ServerTest() override;

    // What every server of the test is given: the token and the page's folder.
    WebServerOptions serverOptions() const;
    // Stops the running server, if any, and starts one with these options.
    void startServer(const WebServerOptions& options, const SessionLimits& limits = {});
    std::string origin() const;

    const std::string token = "0123456789abcdef0123456789abcdef";
    TempFolder root{"server"};
    ManualClock clock;
    std::unique_ptr<Sessions> sessions;
    std::unique_ptr<WebServer> server;
    boost::asio::io_context net;
};

}  // namespace quen::testing
