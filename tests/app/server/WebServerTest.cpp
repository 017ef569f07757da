#include <gtest/gtest.h>
#include <openssl/ssl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <thread>

#include "app/server/TlsContext.h"
#include "app/server/WebServer.h"
#include "app/sessions/Session.h"
#include "app/sessions/Sessions.h"
#include "app/sessions/SnapshotFeed.h"
#include "app/sessions/WebInput.h"
#include "host/core/Clock.h"
#include "host/desktop/Desktop.h"
#include "tests/support/FeedPublisher.h"
#include "tests/support/HttpClient.h"
#include "tests/support/ServerTest.h"
#include "tests/support/SnapshotOf.h"
#include "tests/support/TestCertificate.h"

namespace quen {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::HttpClient;
using testing::HttpFields;
using testing::RawConnection;

void writeFile(const fs::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
}

class WebServerTest : public testing::ServerTest {
  protected:
    void SetUp() override {
        fs::create_directories(root / "pictures");
        writeFile(root / "web" / "index.html", "<script src=\"/static/quen.js?token={{token}}\">");
        writeFile(root / "web" / "quen.js", "export {};");
        writeFile(root / "web" / "notes.txt", "not for serving");
        writeFile(root / "secret.txt", "outside");
        writeFile(root / "pictures" / "btnup.svg", "<svg/>");
        writeFile(root / "pictures" / "page.html", "<b>no</b>");
        writeFile(root / "design.schema.json", R"({"title": "designs"})");
        serve({});
    }
    void TearDown() override { streams.clear(); }

    // Starts the server again with these limits, with no session open.
    void serve(const WebLimits& limits, SessionLimits sessionLimits = {},
               std::string host = "127.0.0.1", bool design = false) {
        streams.clear();
        WebServerOptions options = serverOptions();
        options.host = std::move(host);
        options.picturesDir = root / "pictures";
        options.schemaFile = root / "design.schema.json";
        options.limits = limits;
        options.tls = tls;
        options.design = design;
        startServer(options, sessionLimits);
        client = std::make_unique<HttpClient>(net, server->port(), "127.0.0.1", trusted());
        cookie.clear();
        tab.clear();
    }

    // A browser of its own opens the tokened address: its session's cookie and the page's
    // tab ticket.
    struct Browser {
        std::string cookie;
        std::string tab;
    };
    Browser admit() {
        auto page = client->get("/?token=" + token);
        if (!page || page->result_int() != 200) return {};
        std::string set((*page)["Set-Cookie"]);
        std::smatch ticket;
        std::regex_search(page->body(), ticket, std::regex("token=([0-9a-f]+)"));
        return {set.substr(0, set.find(';')), ticket[1]};
    }
    // Opens the fixture's browser page and attaches its tab's stream, which then drives the
    // session.
    void openPage() {
        Browser b = admit();
        cookie = b.cookie;
        tab = b.tab;
        streams.push_back(attach(tab));
        ASSERT_TRUE(streams.back()->readUntil("retry:")) << streams.back()->received();
    }
    std::unique_ptr<RawConnection> attach(const std::string& ticket,
                                          const std::string& withCookie = {}) {
        auto stream = std::make_unique<RawConnection>(net, server->port(), "127.0.0.1", trusted());
        stream->send(request(eventsPath(ticket), withCookie.empty() ? cookie : withCookie));
        return stream;
    }
    std::shared_ptr<Session> session() const {
        return sessions->find(cookie.substr(cookie.find('=') + 1));
    }
    // What the page's own requests carry.
    HttpFields fromPage(HttpFields more = {}) {
        more.emplace_back("Cookie", cookie);
        more.emplace_back("X-Quen-Token", tab);
        return more;
    }
    HttpFields withToken(HttpFields more = {}) {
        more.emplace_back("X-Quen-Token", token);
        return more;
    }
    int status(const std::string& path, const HttpFields& fields) {
        auto res = client->get(path, fields);
        return res ? res->result_int() : -1;
    }
    int post(const std::string& body, const HttpFields& fields) {
        auto res = client->post("/input", body, fields);
        return res ? res->result_int() : -1;
    }
    std::string eventsPath(const std::string& ticket) const { return "/events?token=" + ticket; }
    std::string request(const std::string& path, const std::string& withCookie = {}) const {
        return "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" +
               (withCookie.empty() ? "" : "Cookie: " + withCookie + "\r\n") + "\r\n";
    }
    // What the test's clients trust when the server speaks TLS.
    boost::asio::ssl::context* trusted() { return trust ? &*trust : nullptr; }
    // What the session's host would take next, without waiting.
    std::optional<Input> queued() { return session()->input().next(desktop, "", 0); }

    Desktop desktop{clock};
    std::string cookie;  // the fixture's browser's, once openPage() ran
    std::string tab;
    std::vector<std::unique_ptr<RawConnection>> streams;
    std::shared_ptr<boost::asio::ssl::context> tls;  // the server's, when it speaks TLS
    std::optional<boost::asio::ssl::context> trust;
    std::unique_ptr<HttpClient> client;
};

TEST_F(WebServerTest, PrintsAnAddressWithTheToken) {
    EXPECT_EQ(server->address(),
              "http://127.0.0.1:" + std::to_string(server->port()) + "/?token=" + token);
}

// A name is listened on at the address it stands for; one that stands for none is refused
// with the name and the reason.
TEST_F(WebServerTest, ListensOnAHostNameAtItsAddress) {
    serve({}, {}, "localhost");
    EXPECT_EQ(server->address(),
              "http://localhost:" + std::to_string(server->port()) + "/?token=" + token);
    auto page = client->get("/?token=" + token, {{"Host", "localhost"}});
    ASSERT_TRUE(page);
    EXPECT_EQ(page->result_int(), 200);
    try {
        serve({}, {}, "no-such-host.invalid");
        ADD_FAILURE() << "a name that stands for no address was listened on";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("cannot listen on no-such-host.invalid"),
                  std::string::npos)
            << e.what();
    }
    serve({});
}

TEST_F(WebServerTest, EveryPathNeedsTheTokenOrASession) {
    openPage();
    const std::string stranger = cookie.substr(0, cookie.find('=') + 1) + std::string(64, 'a');
    for (const char* path :
         {"/", "/static/quen.js", "/pictures/btnup.svg", "/events", "/nothing"}) {
        EXPECT_EQ(status(path, {}), 403) << path;
        EXPECT_EQ(status(std::string(path) + "?token=wrong", {}), 403) << path;
        EXPECT_EQ(status(path, {{"X-Quen-Token", token + "0"}}), 403) << path;
        EXPECT_EQ(status(path, {{"Cookie", stranger}}), 403) << path;
    }
    EXPECT_EQ(status("/static/quen.js", {{"Cookie", cookie}}), 200);
    EXPECT_EQ(post(R"({"kind":"dismiss"})", {}), 403);
    EXPECT_EQ(post(R"({"kind":"dismiss"})", {{"Cookie", stranger}, {"X-Quen-Token", tab}}), 403);
    // The token admits a browser to the page, but streams and input are a session's.
    EXPECT_EQ(post(R"({"kind":"dismiss"})", withToken()), 403);
    EXPECT_EQ(status(eventsPath(token), {}), 403);
    EXPECT_FALSE(queued());
}

TEST_F(WebServerTest, RefusesOtherOriginsAndHosts) {
    const std::pair<const char*, const char*> headers[] = {
        {"Origin", "http://evil.example"},
        {"Origin", "null"},
        {"Origin", "http://127.0.0.1:1"},
        // A page of another site whose name was made to point at the loopback address.
        {"Host", "evil.example"},
    };
    openPage();
    for (const auto& [name, value] : headers) {
        EXPECT_EQ(status("/?token=" + token, {{name, value}}), 403) << name << ": " << value;
        EXPECT_EQ(post(R"({"kind":"dismiss"})", fromPage({{name, value}})), 403) << value;
    }
    EXPECT_FALSE(queued());
    std::string own = "http://127.0.0.1:" + std::to_string(server->port());
    EXPECT_EQ(post(R"({"kind":"dismiss"})", fromPage({{"Origin", own}})), 204);
}

// A Host header is the host and the port, nothing else, and a request says which host and
// which origin it comes from once: one that says it twice is refused whatever it says.
TEST_F(WebServerTest, RefusesAHostThatIsMoreThanAHostAndPortAndTwoHostsOrOrigins) {
    openPage();
    const std::string port = std::to_string(server->port());
    const std::string own = "http://127.0.0.1:" + port;
    struct Case {
        const char* what;
        std::string fields;  // header lines after the request line
        const char* status;
    } cases[] = {
        {"its own host", "Host: 127.0.0.1:" + port + "\r\n", "200"},
        {"a host with a userinfo", "Host: 127.0.0.1:80@evil.com\r\n", "400"},
        {"a host with a path", "Host: 127.0.0.1/x\r\n", "400"},
        {"two hosts", "Host: 127.0.0.1:" + port + "\r\nHost: evil.com\r\n", "400"},
        {"two of its own hosts", "Host: 127.0.0.1\r\nHost: 127.0.0.1\r\n", "400"},
        {"two origins",
         "Host: 127.0.0.1:" + port + "\r\nOrigin: " + own + "\r\nOrigin: http://evil.com\r\n",
         "400"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RawConnection raw(net, server->port());
        raw.send("GET /?token=" + token + " HTTP/1.1\r\n" + c.fields + "\r\n");
        EXPECT_TRUE(raw.readUntil("\r\n")) << raw.received();
        EXPECT_TRUE(raw.received().starts_with(std::string("HTTP/1.1 ") + c.status))
            << raw.received();
    }
    EXPECT_FALSE(queued());
}

TEST_F(WebServerTest, ServesThePageWithATabTicketAndOnlyItsOwnFiles) {
    auto page = client->get("/?token=" + token);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->result_int(), 200);
    std::smatch ticket;
    ASSERT_TRUE(
        std::regex_match(page->body(), ticket,
                         std::regex(R"re(<script src="/static/quen.js\?token=([0-9a-f]{32})">)re")))
        << page->body();
    EXPECT_NE(ticket[1], token) << "the page carries a ticket of its own, not the run's token";
    EXPECT_EQ((*page)["Referrer-Policy"], "no-referrer");
    std::string set((*page)["Set-Cookie"]);
    EXPECT_TRUE(
        std::regex_match(set, std::regex("quen-session-" + std::to_string(server->port()) +
                                         "=[0-9a-f]{64}; Path=/; HttpOnly; SameSite=Strict")))
        << set;

    auto script = client->get("/static/quen.js", withToken());
    ASSERT_TRUE(script);
    EXPECT_EQ(script->result_int(), 200);
    EXPECT_EQ((*script)["Content-Type"], "text/javascript; charset=utf-8");

    auto picture = client->get("/pictures/btnup.svg", withToken());
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->result_int(), 200);
    EXPECT_EQ(picture->body(), "<svg/>");
    EXPECT_EQ((*picture)["Content-Type"], "image/svg+xml");

    // The designer's inspector types its fields from the design schema.
    auto schema = client->get("/design.schema.json", withToken());
    ASSERT_TRUE(schema);
    EXPECT_EQ(schema->result_int(), 200);
    EXPECT_EQ(schema->body(), R"({"title": "designs"})");
    EXPECT_EQ((*schema)["Content-Type"], "application/schema+json");
    EXPECT_EQ(status("/design.schema.json", {}), 403) << "the schema needs the token too";

    for (const char* path :
         {"/static/notes.txt", "/static/../secret.txt", "/static/..%2fsecret.txt",
          "/static/%2e%2e%2fsecret.txt", "/static/.", "/static/sub/quen.js", "/pictures/page.html",
          "/pictures/..%2fweb%2fquen.js", "/pictures/missing.svg", "/secret.txt"})
        EXPECT_EQ(status(path, withToken()), 404) << path;
}

TEST_F(WebServerTest, QueuesGoodInputAndRefusesMalformedInput) {
    openPage();
    for (const char* body : {"{", R"({"kind":"fly"})", R"({"kind":"move","x":1})", "[]"}) {
        auto res = client->post("/input", body, fromPage());
        ASSERT_TRUE(res);
        EXPECT_EQ(res->result_int(), 400) << body;
        EXPECT_NE(res->body().find("\"error\""), std::string::npos) << res->body();
    }
    EXPECT_FALSE(queued());

    EXPECT_EQ(post(R"({"kind":"down","button":"left","x":30,"y":45})", fromPage()), 204);
    auto press = queued();
    ASSERT_TRUE(press);
    EXPECT_EQ(press->kind, InputKind::LeftDown);
    EXPECT_EQ(press->point, (Point{30, 45}));
    EXPECT_FALSE(queued()) << "a press at a point is one input";
}

// A design message is the server's to refuse: 403 unless the address may design, whatever
// the page shows.
TEST_F(WebServerTest, RefusesDesignMessagesToASessionThatMayNotDesign) {
    const std::string enter = R"({"kind":"design","op":"enter","title":"Example"})";
    openPage();
    auto refused = client->post("/input", enter, fromPage());
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->result_int(), 403);
    EXPECT_NE(refused->body().find("may not design"), std::string::npos);
    EXPECT_EQ(post(R"({"kind":"design","op":"edit","title":"Example","edits":[]})", fromPage()),
              403);
    EXPECT_EQ(post(enter, withToken()), 403) << "the token alone drives no session";

    serve(WebLimits{}, {}, "127.0.0.1", true);
    openPage();
    EXPECT_EQ(post(enter, fromPage()), 204);
}

TEST_F(WebServerTest, InputAfterShutdownIsRefused) {
    openPage();
    session()->input().shutdown();
    EXPECT_EQ(post(R"({"kind":"dismiss"})", fromPage()), 503);
}

// A body the server will not take is refused with its own reason, and a request without
// the token is refused before its body is read.
TEST_F(WebServerTest, RefusesARequestBodyOverTheLimitAfterTheToken) {
    openPage();
    const std::string huge(10 << 20, 'x');
    struct Case {
        const char* what;
        HttpFields fields;
        int status;
        const char* text;
    };
    const Case cases[] = {
        {"a 10 MB body", fromPage(), 413, "a request body may be at most 1048576 bytes"},
        {"a 10 MB body without the token", {}, 403, "needs the token"},
        {"a 10 MB body with the token but no session", withToken(), 403, "has no session"},
    };
    for (const Case& c : cases) {
        auto res = client->post("/input", huge, c.fields);
        ASSERT_TRUE(res) << c.what;
        EXPECT_EQ(res->result_int(), c.status) << c.what;
        EXPECT_NE(res->body().find(c.text), std::string::npos) << c.what << ": " << res->body();
    }

    // Only the header of the 10 MB: answered without waiting for the body.
    RawConnection declared(net, server->port());
    ASSERT_TRUE(declared.send("POST /input HTTP/1.1\r\nHost: 127.0.0.1\r\nCookie: " + cookie +
                              "\r\nContent-Length: 10485760\r\n\r\n"));
    EXPECT_TRUE(declared.readUntil("at most 1048576 bytes")) << declared.received();
    EXPECT_TRUE(declared.received().starts_with("HTTP/1.1 413")) << declared.received();

    // A chunked body that grows past the limit.
    RawConnection chunked(net, server->port());
    std::string chunk(1 << 16, 'x');
    std::string head = "POST /input HTTP/1.1\r\nHost: 127.0.0.1\r\nCookie: " + cookie +
                       "\r\nTransfer-Encoding: chunked\r\n\r\n";
    ASSERT_TRUE(chunked.send(head));
    for (int i = 0; i < 20 && chunked.isOpen(); ++i) chunked.send("10000\r\n" + chunk + "\r\n");
    EXPECT_TRUE(chunked.readUntil("at most 1048576 bytes")) << chunked.received();
    EXPECT_FALSE(queued());
}

TEST_F(WebServerTest, AnswersMalformedRequestsAndCloses) {
    const std::pair<std::string, const char*> cases[] = {
        {"NOT-HTTP\r\n\r\n", "HTTP/1.1 400"},
        {"GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Long: " + std::string(10'000, 'a') + "\r\n\r\n",
         "HTTP/1.1 431"},
        {"DELETE /input?token=" + token + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", "HTTP/1.1 405"},
    };
    for (const auto& [request, want] : cases) {
        RawConnection raw(net, server->port());
        ASSERT_TRUE(raw.send(request));
        EXPECT_TRUE(raw.readUntil(want)) << raw.received();
    }
}

// A request head must be complete within the deadline, however steadily its bytes come.
TEST_F(WebServerTest, ClosesAConnectionWhoseHeadIsLate) {
    WebLimits limits;
    limits.headDeadline = 300ms;
    serve(limits);
    RawConnection silent(net, server->port());
    RawConnection dribbling(net, server->port());
    std::string head = "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: ";
    auto start = std::chrono::steady_clock::now();
    for (std::size_t i = 0; dribbling.isOpen() && std::chrono::steady_clock::now() < start + 3s;
         ++i) {
        dribbling.send(std::string(1, i < head.size() ? head[i] : 'a'));
        dribbling.closedWithin(20ms);
    }
    EXPECT_FALSE(dribbling.isOpen());
    EXPECT_EQ(dribbling.received(), "");
    EXPECT_TRUE(silent.closedWithin(1s));
    EXPECT_EQ(status("/?token=" + token, {}), 200);
}

TEST_F(WebServerTest, CapsConnectionsPerAddressAndInAll) {
    WebLimits limits;
    limits.connectionsPerAddress = 4;
    limits.connections = 8;
    serve(limits);
    std::vector<std::unique_ptr<RawConnection>> held;
    for (int i = 0; i < 4; ++i)
        held.push_back(std::make_unique<RawConnection>(net, server->port(), "127.0.0.2"));
    RawConnection beyond(net, server->port(), "127.0.0.2");
    EXPECT_TRUE(beyond.closedWithin(1s));
    EXPECT_EQ(beyond.received(), "");
    for (auto& h : held) EXPECT_FALSE(h->closedWithin(10ms));
    // Another address still comes in, until all connections are taken.
    EXPECT_EQ(status("/?token=" + token, {}), 200);
    for (const char* from : {"127.0.0.3", "127.0.0.4", "127.0.0.5"})
        held.push_back(std::make_unique<RawConnection>(net, server->port(), from));
    RawConnection full(net, server->port(), "127.0.0.6");
    EXPECT_TRUE(full.closedWithin(1s));
    // A slot given back is taken again.
    held.front().reset();
    bool answered = false;
    for (int attempt = 0; attempt < 50 && !answered; ++attempt) {
        HttpClient again(net, server->port(), "127.0.0.2");
        auto res = again.get("/?token=" + token);
        answered = res && res->result_int() == 200;
        if (!answered) std::this_thread::sleep_for(20ms);
    }
    EXPECT_TRUE(answered);
}

TEST_F(WebServerTest, StreamsTheCurrentSnapshotThenWhatChangesAndTheWholeAgainWhenAsked) {
    openPage();
    testing::FeedPublisher publish(session()->feed());
    publish(snapshotOf({{"status", "a"}, {"focus", nullptr}}));
    RawConnection& page = *streams.back();
    EXPECT_TRUE(
        page.readUntil("id: 1\nevent: snapshot\ndata: {\"version\":1,\"focus\":null,"
                       "\"status\":\"a\",\"forms\":[]}\n\n"))
        << page.received();
    EXPECT_NE(page.received().find("Content-Type: text/event-stream"), std::string::npos);
    publish(snapshotOf({{"status", "b"}, {"focus", nullptr}}));
    EXPECT_TRUE(
        page.readUntil("id: 2\nevent: diff\ndata: {\"version\":2,\"base\":1,\"status\":\"b\"}\n\n"))
        << page.received();

    // The page that finds a change it cannot apply asks, and gets the whole snapshot.
    auto asked = client->post("/snapshot", "", fromPage());
    ASSERT_TRUE(asked);
    EXPECT_EQ(asked->result_int(), 204);
    EXPECT_TRUE(
        page.readUntil("id: 2\nevent: snapshot\ndata: {\"version\":2,\"focus\":null,"
                       "\"status\":\"b\",\"forms\":[]}\n\n"))
        << page.received();
    // Only the tab that drives the session may ask, and only by POST.
    auto other = client->post("/snapshot", "", {{"Cookie", cookie}, {"X-Quen-Token", "other"}});
    ASSERT_TRUE(other);
    EXPECT_EQ(other->result_int(), 409);
    EXPECT_EQ(status("/snapshot", fromPage()), 405);
    auto stranger = client->post("/snapshot", "", withToken());
    ASSERT_TRUE(stranger);
    EXPECT_EQ(stranger->result_int(), 403);
}

TEST_F(WebServerTest, StreamsWhenTheHostIsBusyAndWhenItIsIdleAgain) {
    Browser browser = admit();
    cookie = browser.cookie;
    SnapshotFeed& feed = session()->feed();
    testing::FeedPublisher{feed}(Snapshot{});
    RawConnection page(net, server->port());
    ASSERT_TRUE(page.send(request(eventsPath(browser.tab), cookie)));
    ASSERT_TRUE(page.readUntil("event: snapshot")) << page.received();
    feed.setBusy(true);
    EXPECT_TRUE(page.readUntil("event: busy\ndata: true\n\n")) << page.received();
    feed.setBusy(false);
    EXPECT_TRUE(page.readUntil("event: busy\ndata: false\n\n")) << page.received();
}

// A second tab of the same browser (a reload is one) rejoins the session and takes it over:
// the tab before it is told, and its input is refused from then on.
TEST_F(WebServerTest, ASecondTabTakesTheSessionOver) {
    openPage();
    SnapshotFeed& feed = session()->feed();
    testing::FeedPublisher{feed}(Snapshot{});
    auto& first = *streams.back();
    ASSERT_TRUE(first.readUntil("event: snapshot")) << first.received();
    auto page = client->get("/", {{"Cookie", cookie}});
    ASSERT_TRUE(page);
    EXPECT_EQ(page->result_int(), 200);
    EXPECT_EQ((*page)["Set-Cookie"], "") << "the session stays the one it was";
    EXPECT_EQ(sessions->count(), 1u);
    std::smatch ticket;
    ASSERT_TRUE(std::regex_search(page->body(), ticket, std::regex("token=([0-9a-f]+)")));
    const std::string secondTab = ticket[1];
    ASSERT_NE(secondTab, tab);

    EXPECT_EQ(post(R"({"kind":"dismiss"})", fromPage()), 204) << "the first tab drives it still";
    auto second = attach(secondTab);
    EXPECT_TRUE(second->readUntil("event: snapshot")) << second->received();
    EXPECT_TRUE(first.readUntil("event: superseded")) << first.received();
    EXPECT_TRUE(first.closedWithin(1s));
    ASSERT_TRUE(queued());
    auto refused = client->post("/input", R"({"kind":"dismiss"})", fromPage());
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->result_int(), 409);
    EXPECT_NE(refused->body().find("opened in another tab"), std::string::npos) << refused->body();
    EXPECT_FALSE(queued());
    EXPECT_EQ(post(R"({"kind":"dismiss"})", {{"Cookie", cookie}, {"X-Quen-Token", secondTab}}),
              204);
    EXPECT_TRUE(queued());
    testing::FeedPublisher{feed}(snapshotOf({{"next", 1}}));
    EXPECT_TRUE(second->readUntil("\"next\":1")) << second->received();
}

// Browsers of their own get sessions of their own, up to the limit; beyond it a page says so.
TEST_F(WebServerTest, EachBrowserHasItsOwnSessionUpToTheLimit) {
    SessionLimits limits;
    limits.maxSessions = 2;
    serve({}, limits);
    Browser one = admit();
    Browser two = admit();
    ASSERT_FALSE(one.cookie.empty());
    ASSERT_FALSE(two.cookie.empty());
    EXPECT_NE(one.cookie, two.cookie);
    auto full = client->get("/?token=" + token);
    ASSERT_TRUE(full);
    EXPECT_EQ(full->result_int(), 503);
    EXPECT_EQ((*full)["Content-Type"], "text/html; charset=utf-8");
    EXPECT_NE(full->body().find("already holds 2 desktops"), std::string::npos) << full->body();
    EXPECT_EQ((*full)["Set-Cookie"], "");

    // Each tab drives its own session: input goes to its own queue only.
    auto a = attach(one.tab, one.cookie);
    auto b = attach(two.tab, two.cookie);
    ASSERT_TRUE(a->readUntil("retry:"));
    ASSERT_TRUE(b->readUntil("retry:"));
    EXPECT_EQ(post(R"({"kind":"key","key":"Enter"})",
                   {{"Cookie", one.cookie}, {"X-Quen-Token", one.tab}}),
              204);
    EXPECT_EQ(post(R"({"kind":"dismiss"})", {{"Cookie", one.cookie}, {"X-Quen-Token", two.tab}}),
              409)
        << "a tab of another session drives nothing here";
    auto of = [&](const Browser& b) {
        return sessions->find(b.cookie.substr(b.cookie.find('=') + 1));
    };
    auto first = of(one)->input().next(desktop, "", 0);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->kind, InputKind::Key);
    EXPECT_FALSE(of(two)->input().next(desktop, "", 0));
}

// A session without input for the idle time is ended: its stream says so, and its cookie
// admits no one any more.
TEST_F(WebServerTest, AnIdleSessionIsEnded) {
    SessionLimits limits;
    limits.idleMs = 60'000;
    serve({}, limits);
    openPage();
    Browser other = admit();
    clock.advance(50'000);
    EXPECT_EQ(post(R"({"kind":"dismiss"})", fromPage()), 204);
    clock.advance(20'000);
    sessions->endIdle();
    EXPECT_TRUE(session()) << "its input came 20 s ago";
    EXPECT_FALSE(sessions->find(other.cookie.substr(other.cookie.find('=') + 1)));
    clock.advance(60'000);
    sessions->endIdle();
    EXPECT_FALSE(session());
    EXPECT_TRUE(streams.back()->readUntil("event: closed")) << streams.back()->received();
    EXPECT_EQ(status("/", {{"Cookie", cookie}}), 403);
    EXPECT_EQ(post(R"({"kind":"dismiss"})", fromPage()), 403);
}

TEST_F(WebServerTest, StoppingEndsTheStream) {
    openPage();
    testing::FeedPublisher{session()->feed()}(Snapshot{});
    RawConnection& page = *streams.back();
    ASSERT_TRUE(page.readUntil("event: snapshot"));
    server->stop();
    EXPECT_TRUE(page.readUntil("event: closed")) << page.received();
}

// Hostile clients on the page's own address: slow heads without any token, and event
// streams that each take over from the one before. The page and an input still get their
// answers at once.
TEST_F(WebServerTest, AnswersThePageAndInputWhileSlowHeadsAndEventStreamsHoldOn) {
    Browser browser = admit();
    cookie = browser.cookie;
    SnapshotFeed& feed = session()->feed();
    testing::FeedPublisher{feed}(Snapshot{});
    std::vector<std::unique_ptr<RawConnection>> slow;
    auto slowSince = std::chrono::steady_clock::now();
    for (int i = 0; i < 30; ++i) {
        slow.push_back(std::make_unique<RawConnection>(net, server->port()));
        ASSERT_TRUE(slow.back()->isOpen());
    }
    // A head that would be well-formed, a byte at a time from each, ten times a second.
    std::jthread dribble([&](std::stop_token stop) {
        const std::string head = "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: ";
        for (std::size_t at = 0; !stop.stop_requested(); ++at) {
            char next = at < head.size() ? head[at] : 'a';
            for (auto& s : slow) ::send(s->socket().native_handle(), &next, 1, MSG_NOSIGNAL);
            std::this_thread::sleep_for(100ms);
        }
    });
    for (int i = 0; i < 200; ++i) {
        tab = "tab" + std::to_string(i);
        streams.push_back(attach(tab));
        ASSERT_TRUE(streams.back()->readUntil("event: snapshot")) << i;
    }

    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(status("/?token=" + token, {}), 200);
    EXPECT_EQ(post(R"({"kind":"dismiss"})", fromPage()), 204);
    auto took = std::chrono::steady_clock::now() - start;
    EXPECT_LT(took, 1s);
    testing::FeedPublisher{feed}(snapshotOf({{"after", 1}}));
    EXPECT_TRUE(streams.back()->readUntil(R"("after":1)"));
    // The slow heads were still within their deadline all along.
    EXPECT_LT(start + took - slowSince, 5s);
}

// The same server over TLS, with a certificate made for the test, which its clients trust.
class WebServerTlsTest : public WebServerTest {
  protected:
    void SetUp() override {
        WebServerTest::SetUp();
        testing::writeTestCertificate(root / "cert.pem", root / "key.pem");
        tls = makeTlsContext(root / "cert.pem", root / "key.pem");
        trust.emplace(boost::asio::ssl::context::tls_client);
        trust->load_verify_file((root / "cert.pem").string());
        serve({});
    }
};

// Admission, the page, its stream and its input run over HTTPS as over HTTP; the cookie is
// kept for HTTPS only, and the page's own origin is an https one.
TEST_F(WebServerTlsTest, ServesThePageItsStreamAndItsInputOverHttps) {
    const std::string own = "https://127.0.0.1:" + std::to_string(server->port());
    EXPECT_EQ(server->address(), own + "/?token=" + token);
    auto page = client->get("/?token=" + token);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->result_int(), 200);
    EXPECT_TRUE(std::regex_match(
        std::string((*page)["Set-Cookie"]),
        std::regex("quen-session-[0-9]+=[0-9a-f]{64}; Path=/; HttpOnly; SameSite=Strict; Secure")))
        << (*page)["Set-Cookie"];
    EXPECT_EQ(status("/static/quen.js", {}), 403);

    openPage();
    EXPECT_EQ(status("/static/quen.js", {{"Cookie", cookie}}), 200);
    testing::FeedPublisher{session()->feed()}(snapshotOf({{"status", "a"}}));
    EXPECT_TRUE(streams.back()->readUntil("event: snapshot\ndata: {\"version\":1,\"status\":\"a\""))
        << streams.back()->received();
    EXPECT_EQ(post(R"({"kind":"dismiss"})",
                   fromPage({{"Origin", "http://127.0.0.1:" + std::to_string(server->port())}})),
              403);
    EXPECT_FALSE(queued());
    EXPECT_EQ(post(R"({"kind":"key","key":"Enter"})", fromPage({{"Origin", own}})), 204);
    auto key = queued();
    ASSERT_TRUE(key);
    EXPECT_EQ(key->kind, InputKind::Key);
    server->stop();
    EXPECT_TRUE(streams.back()->readUntil("event: closed")) << streams.back()->received();
}

// TLS 1.2 and 1.3 are spoken, nothing older.
TEST_F(WebServerTlsTest, SpeaksTls12AndLaterOnly) {
    const std::pair<int, bool> versions[] = {{TLS1_VERSION, false},
                                             {TLS1_1_VERSION, false},
                                             {TLS1_2_VERSION, true},
                                             {TLS1_3_VERSION, true}};
    for (const auto& [version, spoken] : versions) {
        boost::asio::ssl::context only(boost::asio::ssl::context::tls_client);
        only.load_verify_file((root / "cert.pem").string());
        SSL_CTX_set_min_proto_version(only.native_handle(), version);
        SSL_CTX_set_max_proto_version(only.native_handle(), version);
        // So that the client itself would offer the old versions.
        SSL_CTX_set_security_level(only.native_handle(), 0);
        HttpClient at(net, server->port(), "127.0.0.1", &only);
        auto res = at.get("/?token=" + token);
        EXPECT_EQ(res.has_value(), spoken) << std::hex << version;
        if (res) {
            EXPECT_EQ(res->result_int(), 200);
        }
    }
}

// A client that speaks plain HTTP to the TLS port is told to use https, one that speaks
// neither is closed on, one that says nothing is closed on at the deadline; the server
// goes on serving.
TEST_F(WebServerTlsTest, RefusesWhatIsNotTlsAndGoesOnServing) {
    WebLimits limits;
    limits.headDeadline = 300ms;
    serve(limits);
    RawConnection plain(net, server->port());
    ASSERT_TRUE(plain.send("GET /?token=" + token + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"));
    EXPECT_TRUE(plain.closedWithin(3s));
    EXPECT_TRUE(plain.received().starts_with("HTTP/1.1 400")) << plain.received();
    EXPECT_NE(plain.received().find("this server speaks only HTTPS"), std::string::npos)
        << plain.received();

    RawConnection broken(net, server->port());
    // A client hello of nothing but zeros.
    ASSERT_TRUE(broken.send(std::string("\x16\x03\x01\x00\x40\x01\x00\x00\x3c", 9) +
                            std::string(60, '\0')));
    EXPECT_TRUE(broken.closedWithin(3s));
    EXPECT_EQ(broken.received().find("HTTP/1.1"), std::string::npos) << broken.received();

    RawConnection silent(net, server->port());
    RawConnection silentAfterHandshake(net, server->port(), "127.0.0.1", trusted());
    ASSERT_TRUE(silentAfterHandshake.isOpen());
    EXPECT_TRUE(silent.closedWithin(2s));
    EXPECT_TRUE(silentAfterHandshake.closedWithin(2s));
    EXPECT_EQ(status("/?token=" + token, {}), 200);
}

}  // namespace
}  // namespace quen
