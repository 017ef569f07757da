// /healthz for a load balancer and /metrics for a scraper: who may ask, and what each says.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/server/Health.h"
#include "app/server/WebServer.h"
#include "app/sessions/ServerCounts.h"
#include "tests/support/HttpClient.h"
#include "tests/support/ServerTest.h"

namespace quen {
namespace {

namespace fs = std::filesystem;
using testing::HttpClient;

// Asks a running server for /healthz and /metrics and checks status, body and headers. The fixture
// shares one ServerCounts and one Health with the server, so a test can change the health from its
// own side and see the answer change. Health watches the folder root/tables as its store; removing
// it, restoring it or calling drain gives the states under test. A test calls serve before get, as
// serve creates the client.
class HealthMetricsTest : public testing::ServerTest {
  protected:
    void SetUp() override {
        fs::create_directories(root / "tables");
        std::ofstream(root / "web" / "index.html") << "<p>{{token}}</p>";
    }
    // Can be called twice in a test: the client is made anew each time, for the port of the server
    // just started.
    void serve(std::string metricsToken, int metricsPort = -1) {
        WebServerOptions options = serverOptions();
        options.counts = counts;
        options.health = health;
        options.metricsToken = std::move(metricsToken);
        options.metricsPort = metricsPort;
        startServer(options);
        client = std::make_unique<HttpClient>(net, server->port());
    }
    std::optional<testing::HttpReply> get(const std::string& path,
                                          const testing::HttpFields& fields = {}) {
        return client->get(path, fields);
    }

    std::shared_ptr<ServerCounts> counts = std::make_shared<ServerCounts>();
    // The function captures the fixture and reads root when it is called, so it must not be called
    // after the fixture is gone.
    std::shared_ptr<Health> health =
        std::make_shared<Health>([this] { return std::vector<AliasTarget>{root / "tables"}; });
    std::unique_ptr<HttpClient> client;
};

TEST_F(HealthMetricsTest, HealthzSaysWhetherTheServerTakesPeople) {
    serve({});
    // The order of the cases matters, as each starts from the state the one before left: the
    // folder is removed, then restored, and draining comes last.
    struct Case {
        const char* name;
        std::function<void()> make;
        int status;
        std::string body;
    } cases[] = {
        {"serving", [] {}, 200, "serving\n"},
        {"a store out of reach", [&] { fs::remove_all(root / "tables"); }, 503,
         "a store cannot be reached\n"},
        {"the store back", [&] { fs::create_directories(root / "tables"); }, 200, "serving\n"},
        {"draining", [&] { health->drain(); }, 503, "draining: the server is stopping\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.make();
        // Health examines the store here, after the change and before the request, so the answers
        // do not hang on the timing of some other check.
        health->look();
        // No token, no session, no Host of its own: a balancer's check as it comes.
        for (const testing::HttpFields& fields :
             {testing::HttpFields{}, testing::HttpFields{{"Host", "balancer.example"}}}) {
            auto res = get("/healthz", fields);
            ASSERT_TRUE(res);
            EXPECT_EQ(res->result_int(), c.status);
            EXPECT_EQ(res->body(), c.body);
            EXPECT_EQ((*res)["Cache-Control"], "no-store");
        }
    }
    // What the log learns of the store, the check never says.
    fs::remove_all(root / "tables");
    health->look();
    // The path is in the text kept for the log but must not reach a caller of /healthz, who needs
    // no token.
    EXPECT_NE(health->storeProblem().find(root.string()), std::string::npos);
    EXPECT_EQ(get("/healthz")->body().find(root.string()), std::string::npos);
    EXPECT_EQ(client->post("/healthz", "", {{"X-Quen-Token", token}})->result_int(), 405);
}

TEST_F(HealthMetricsTest, MetricsGoOnlyToTheirTokenOrTheirOwnPort) {
    serve({});
    // Without a metrics token the path answers 404, as if it did not exist; 401 appears once a
    // token is set.
    EXPECT_EQ(get("/metrics")->result_int(), 404);
    // Port 0 lets the system pick a free port, which server->metricsPort() reports below.
    serve("the-metrics-secret", 0);
    // The wrong bearers differ in their last letter or by one extra character, so neither a shared
    // prefix nor equal length is enough.
    struct Case {
        const char* name;
        testing::HttpFields fields;
        int status;
    } cases[] = {
        {"no token", {}, 401},
        {"the run's token is not the metrics'", {{"X-Quen-Token", token}}, 401},
        {"a wrong bearer", {{"Authorization", "Bearer the-metrics-secreT"}}, 401},
        {"a longer bearer", {{"Authorization", "Bearer the-metrics-secret!"}}, 401},
        {"not a bearer", {{"Authorization", "Basic the-metrics-secret"}}, 401},
        {"the bearer", {{"Authorization", "Bearer the-metrics-secret"}}, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto res = get("/metrics", c.fields);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->result_int(), c.status) << res->body();
        if (c.status == 401) {
            EXPECT_EQ((*res)["WWW-Authenticate"], "Bearer");
        } else {
            // No page was opened, so the count is 0; the line break rules out a longer number.
            EXPECT_NE(res->body().find("quen_sessions_open 0\n"), std::string::npos) << res->body();
        }
    }
    // The metrics' own port answers /metrics to anyone local, and nothing else.
    HttpClient local(net, server->metricsPort());
    auto metrics = local.get("/metrics");
    ASSERT_TRUE(metrics);
    EXPECT_EQ(metrics->result_int(), 200);
    EXPECT_EQ((*metrics)["Content-Type"], "text/plain; version=0.0.4; charset=utf-8");
    EXPECT_EQ(local.get("/?token=" + token)->result_int(), 404);
    EXPECT_EQ(local.get("/healthz")->result_int(), 404);
}

}  // namespace
}  // namespace quen
