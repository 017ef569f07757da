/*
 * Runs a real WebServer on a loopback port over a throwaway folder and talks to it as a browser
 * page would. Requests carry a token in the query or in the X-Quen-Token header, and accepted
 * posts to /input end in the WebInput queue, from which the tests take them as the host would.
 * Snapshots go the other way, from SnapshotFeed through the /events stream to an EventReader on
 * its own thread. The fixture shares its queue and feed with the server, so a test can act on
 * either end.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "app/Http.h"
#include "app/SnapshotFeed.h"
#include "app/WebInput.h"
#include "app/WebServer.h"
#include "host/core/Clock.h"
#include "host/desktop/Desktop.h"

namespace quen {
namespace {

namespace fs = std::filesystem;

// The temporary stream is closed at the end of the statement, so the file is complete before
// anything reads it.
void writeFile(const fs::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
}

class WebServerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id and the test name keep tests that run at the same time out of each
        // other's folders.
        root = fs::temp_directory_path() /
               ("quen-web-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(root / "web");
        fs::create_directories(root / "pictures");
        writeFile(root / "web" / "index.html", "<script src=\"/static/quen.js?token={{token}}\">");
        writeFile(root / "web" / "quen.js", "export {};");
        // This file lies inside the served folder, so a 404 for it must come from its kind. The
        // next one lies outside, where a path with ".." would lead.
        writeFile(root / "web" / "notes.txt", "not for serving");
        writeFile(root / "secret.txt", "outside");
        writeFile(root / "pictures" / "btnup.svg", "<svg/>");
        writeFile(root / "pictures" / "page.html", "<b>no</b>");

        WebServerOptions options;
        options.token = token;
        options.webDir = root / "web";
        options.picturesDir = root / "pictures";
        server = std::make_unique<WebServer>(options, input, feed);
        server->start();
        // The port is read after the start, since the options above do not set one.
        client = std::make_unique<httplib::Client>("127.0.0.1", server->port());
    }
    // One test stops the server itself, so stop has to bear a second call. The folder goes last,
    // when nothing serves from it.
    void TearDown() override {
        server->stop();
        fs::remove_all(root);
    }

    httplib::Headers withToken(httplib::Headers more = {}) {
        more.emplace("X-Quen-Token", token);
        return more;
    }
    int status(const std::string& path, const httplib::Headers& headers) {
        auto res = client->Get(path, headers);
        // A request without a response gives -1, which matches no status a test expects and so
        // fails the comparison.
        return res ? res->status : -1;
    }
    int post(const std::string& body, const httplib::Headers& headers) {
        auto res = client->Post("/input", headers, body, "application/json");
        return res ? res->status : -1;
    }
    // What the host would take next, without waiting.
    std::optional<Input> queued() { return input.next(desktop, "", 0); }

    const std::string token = "0123456789abcdef0123456789abcdef";
    fs::path root;
    ManualClock clock;
    Desktop desktop{clock};
    WebInput input;
    SnapshotFeed feed;
    // Declared after the input and the feed it works on, so that it is destroyed before them.
    std::unique_ptr<WebServer> server;
    std::unique_ptr<httplib::Client> client;
};

TEST_F(WebServerTest, PrintsAnAddressWithTheToken) {
    EXPECT_EQ(server->address(),
              "http://127.0.0.1:" + std::to_string(server->port()) + "/?token=" + token);
}

TEST_F(WebServerTest, EveryPathNeedsTheToken) {
    for (const char* path :
         {"/", "/static/quen.js", "/pictures/btnup.svg", "/events", "/nothing"}) {
        // The unknown path also answers 403 and not 404, which shows that the token is judged
        // before the path.
        EXPECT_EQ(status(path, {}), 403) << path;
        EXPECT_EQ(status(std::string(path) + "?token=wrong", {}), 403) << path;
        // The right token with one more digit would pass a comparison that looked at the prefix
        // alone.
        EXPECT_EQ(status(path, {{"X-Quen-Token", token + "0"}}), 403) << path;
    }
    EXPECT_EQ(post(R"({"kind":"dismiss"})", {}), 403);
    EXPECT_FALSE(queued());
}

TEST_F(WebServerTest, RefusesOtherOriginsAndHosts) {
    // The third origin has the right host but port 1, so the port has to match too. The token is
    // right in all these requests, which leaves the header as the reason for the 403.
    const std::pair<const char*, const char*> headers[] = {
        {"Origin", "http://evil.example"},
        {"Origin", "null"},
        {"Origin", "http://127.0.0.1:1"},
        // A page of another site whose name was made to point at the loopback address.
        {"Host", "evil.example"},
    };
    for (const auto& [name, value] : headers) {
        EXPECT_EQ(status("/?token=" + token, {{name, value}}), 403) << name << ": " << value;
        EXPECT_EQ(post(R"({"kind":"dismiss"})", withToken({{name, value}})), 403) << value;
    }
    EXPECT_FALSE(queued());
    std::string own = "http://127.0.0.1:" + std::to_string(server->port());
    // This accepted post queues an input, so it must come after the check that the queue is empty.
    EXPECT_EQ(post(R"({"kind":"dismiss"})", withToken({{"Origin", own}})), 204);
}

TEST_F(WebServerTest, ServesThePageWithItsTokenAndOnlyItsOwnFiles) {
    auto page = client->Get("/?token=" + token);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    EXPECT_EQ(page->body, "<script src=\"/static/quen.js?token=" + token + "\">");
    // The page's own address holds the token, and this policy keeps the browser from passing that
    // address on as the referrer.
    EXPECT_EQ(page->get_header_value("Referrer-Policy"), "no-referrer");

    auto script = client->Get("/static/quen.js", withToken());
    ASSERT_TRUE(script);
    EXPECT_EQ(script->status, 200);
    EXPECT_EQ(script->get_header_value("Content-Type"), "text/javascript; charset=utf-8");

    auto picture = client->Get("/pictures/btnup.svg", withToken());
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->status, 200);
    EXPECT_EQ(picture->body, "<svg/>");
    EXPECT_EQ(picture->get_header_value("Content-Type"), "image/svg+xml");

    // "%2f" decodes to a slash, so these names must be judged after decoding. page.html does exist
    // in the pictures folder and is still refused, as its kind is not served from there.
    for (const char* path :
         {"/static/notes.txt", "/static/../secret.txt", "/static/..%2fsecret.txt",
          "/static/%2e%2e%2fsecret.txt", "/static/.", "/static/sub/quen.js", "/pictures/page.html",
          "/pictures/..%2fweb%2fquen.js", "/pictures/missing.svg", "/secret.txt"})
        EXPECT_EQ(status(path, withToken()), 404) << path;
}

TEST_F(WebServerTest, QueuesGoodInputAndRefusesMalformedInput) {
    for (const char* body : {"{", R"({"kind":"fly"})", R"({"kind":"move","x":1})", "[]"}) {
        auto res = client->Post("/input", withToken(), body, "application/json");
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 400) << body;
        EXPECT_NE(res->body.find("\"error\""), std::string::npos) << res->body;
    }
    EXPECT_FALSE(queued());

    EXPECT_EQ(post(R"({"kind":"down","button":"left","x":30,"y":45})", withToken()), 204);
    // Each call takes one input off the queue, so the two calls show the order: the move first,
    // then the press.
    auto first = queued();
    auto second = queued();
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->kind, InputKind::Move);
    EXPECT_EQ(first->point, (Point{30, 45}));
    EXPECT_EQ(second->kind, InputKind::LeftDown);
}

TEST_F(WebServerTest, InputAfterShutdownIsRefused) {
    input.shutdown();
    EXPECT_EQ(post(R"({"kind":"dismiss"})", withToken()), 503);
}

// Reads an event stream on its own thread until it ends or the reader goes.
class EventReader {
  public:
    EventReader(int port, const std::string& path) : client_("127.0.0.1", port) {
        // Longer than the 5 seconds of waitFor, so that a quiet stream is not cut off while a test
        // still waits on it.
        client_.set_read_timeout(std::chrono::seconds(20));
        thread_ = std::thread([this, path] {
            client_.Get(path, [this](const char* data, std::size_t n) {
                std::lock_guard lock(mutex_);
                text_.append(data, n);
                changed_.notify_all();
                // Returning false makes the client end the request.
                return !stop_;
            });
        });
    }
    ~EventReader() {
        {
            // The lock must be released before the join, because the reading thread takes the same
            // mutex in its callback and would otherwise never finish.
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        // Breaks off a read that is waiting for data; the flag alone is seen only when more text
        // arrives.
        client_.stop();
        thread_.join();
    }
    // True when text has come within a few seconds.
    bool waitFor(const std::string& text) {
        std::unique_lock lock(mutex_);
        // The condition is tested before the first wait, and text_ keeps all that came, so text
        // that arrived earlier counts too.
        return changed_.wait_for(lock, std::chrono::seconds(5),
                                 [&] { return text_.find(text) != std::string::npos; });
    }
    std::string text() {
        std::lock_guard lock(mutex_);
        return text_;
    }

  private:
    httplib::Client client_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::string text_;
    bool stop_ = false;
    std::thread thread_;
};

TEST_F(WebServerTest, StreamsTheCurrentSnapshotThenEachNewOne) {
    feed.publish(R"({"version":1})");
    EventReader page(server->port(), "/events?token=" + token);
    // Waiting here matters: the feed keeps the latest version only, so a second publish before
    // this point could replace the first unseen.
    EXPECT_TRUE(page.waitFor("event: snapshot\ndata: {\"version\":1}\n\n")) << page.text();
    feed.publish(R"({"version":2})");
    EXPECT_TRUE(page.waitFor("event: snapshot\ndata: {\"version\":2}\n\n")) << page.text();
}

TEST_F(WebServerTest, NewPageTakesOverTheStream) {
    feed.publish("{}");
    EventReader first(server->port(), "/events?token=" + token);
    // The first page must be attached before the second connects, or the take-over could go the
    // other way round.
    ASSERT_TRUE(first.waitFor("event: snapshot")) << first.text();
    EventReader second(server->port(), "/events?token=" + token);
    EXPECT_TRUE(second.waitFor("event: snapshot")) << second.text();
    EXPECT_TRUE(first.waitFor("event: superseded")) << first.text();
    feed.publish("{\"next\":1}");
    EXPECT_TRUE(second.waitFor("{\"next\":1}")) << second.text();
}

TEST_F(WebServerTest, StoppingEndsTheStream) {
    feed.publish("{}");
    EventReader page(server->port(), "/events?token=" + token);
    ASSERT_TRUE(page.waitFor("event: snapshot"));
    server->stop();
    EXPECT_TRUE(page.waitFor("event: closed")) << page.text();
}

}  // namespace
}  // namespace quen
