// quen serve --users over HTTP: the login page for whoever has no session, a wrong password
// refused and its address and its name slowed, a right one admitted to a new session of its
// person, and cookies refused after a logout and after the server starts again.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <thread>

#include "app/server/WebServer.h"
#include "app/sessions/Logins.h"
#include "app/sessions/Session.h"
#include "app/sessions/Sessions.h"
#include "app/sessions/Users.h"
#include "tests/support/HttpClient.h"
#include "tests/support/ServerTest.h"

namespace quen {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::HttpClient;
using testing::HttpFields;
using testing::HttpReply;
using testing::RawConnection;

// Short waits, so that a test sees the wait end.
constexpr auto kFirstWait = 500ms;

class LoginTest : public testing::ServerTest {
  protected:
    void SetUp() override {
        std::ofstream(root / "web" / "index.html") << "<p data-person>{{person}}</p>{{token}}";
        std::ofstream(root / "web" / "login.html") << "<form>{{message}}|{{name}}</form>";
        std::ofstream(root / "web" / "quen.css") << "body {}";
        Users users;
        users.set("Ann <&>", "apple pie");
        users.set("bob", "hunter2");
        users.write(root / "users.json");
        serve(0);
    }

    // Starts the server afresh, its sessions and logins new, on the port (0: a free one).
    void serve(int port) {
        WebServerOptions options = serverOptions();
        options.port = port;
        LoginLimits limits;
        limits.firstWait = kFirstWait;
        limits.longestWait = 4 * kFirstWait;
        options.logins = std::make_shared<Logins>(root / "users.json", limits);
        startServer(options);
        client = std::make_unique<HttpClient>(net, server->port());
    }
    std::optional<HttpReply> login(const std::string& form, HttpClient* from = nullptr,
                                   HttpFields fields = {}) {
        if (fields.empty())
            fields = {{"Origin", origin()}, {"Content-Type", "application/x-www-form-urlencoded"}};
        return (from ? from : client.get())->post("/login", form, fields);
    }
    // The cookie a login set, as the browser sends it back; "" when none.
    static std::string cookieOf(const HttpReply& reply) {
        std::string set(reply["Set-Cookie"]);
        return set.substr(0, set.find(';'));
    }
    std::string admit(const std::string& form) {
        auto res = login(form);
        if (!res || res->result_int() != 303) return {};
        return cookieOf(*res);
    }
    std::shared_ptr<Session> sessionOf(const std::string& cookie) const {
        return sessions->find(cookie.substr(cookie.find('=') + 1));
    }
    int status(const std::string& path, const HttpFields& fields) {
        auto res = client->get(path, fields);
        return res ? res->result_int() : -1;
    }

    std::unique_ptr<HttpClient> client;
};

TEST_F(LoginTest, WithoutASessionThereIsOnlyTheLoginPage) {
    EXPECT_EQ(server->address(), origin() + "/") << "no token to print";
    for (const std::string& path : {std::string("/"), "/?token=" + token}) {
        auto page = client->get(path);
        ASSERT_TRUE(page);
        EXPECT_EQ(page->result_int(), 200) << path;
        EXPECT_EQ(page->body(), "<form>|</form>") << path << ": the token admits no one";
        EXPECT_EQ((*page)["Set-Cookie"], "") << path;
        EXPECT_NE((*page)["Content-Security-Policy"].find("form-action 'self'"), std::string::npos);
    }
    EXPECT_EQ(status("/static/quen.css", {}), 200) << "the login page's look";
    for (const char* path : {"/events", "/forms", "/pictures/btnup.svg"})
        EXPECT_EQ(status(path, {{"X-Quen-Token", token}}), 403) << path;
    auto input = client->post("/input", R"({"kind":"dismiss"})", {{"X-Quen-Token", token}});
    ASSERT_TRUE(input);
    EXPECT_EQ(input->result_int(), 403);
    EXPECT_EQ(sessions->count(), 0u);
}

TEST_F(LoginTest, ARightPasswordOpensANewSessionOfItsPerson) {
    auto res = login("name=Ann+%3C%26%3E&password=apple+pie");
    ASSERT_TRUE(res);
    ASSERT_EQ(res->result_int(), 303) << res->body();
    EXPECT_EQ((*res)["Location"], "/");
    std::string set((*res)["Set-Cookie"]);
    EXPECT_TRUE(
        std::regex_match(set, std::regex("quen-session-" + std::to_string(server->port()) +
                                         "=[0-9a-f]{64}; Path=/; HttpOnly; SameSite=Strict")))
        << set;
    std::string ann = cookieOf(*res);
    ASSERT_TRUE(sessionOf(ann));
    EXPECT_EQ(sessionOf(ann)->person(), "Ann <&>");

    auto page = client->get("/", {{"Cookie", ann}});
    ASSERT_TRUE(page);
    EXPECT_EQ(page->result_int(), 200);
    EXPECT_TRUE(page->body().starts_with("<p data-person>Ann &lt;&amp;&gt;</p>")) << page->body();
    EXPECT_EQ((*page)["Set-Cookie"], "") << "the page keeps the session the login opened";

    // Logging in again, as someone else, gives a new id and ends the session the browser had.
    auto again = login("name=bob&password=hunter2", nullptr,
                       {{"Origin", origin()},
                        {"Content-Type", "application/x-www-form-urlencoded"},
                        {"Cookie", ann}});
    ASSERT_TRUE(again);
    ASSERT_EQ(again->result_int(), 303);
    std::string bob = cookieOf(*again);
    EXPECT_NE(bob, ann);
    EXPECT_EQ(sessionOf(bob)->person(), "bob");
    EXPECT_FALSE(sessionOf(ann));
    EXPECT_EQ(sessions->count(), 1u);
}

TEST_F(LoginTest, AWrongPasswordIsRefusedAndItsAddressSlowed) {
    auto wrong = login("name=bob&password=hunter3");
    ASSERT_TRUE(wrong);
    EXPECT_EQ(wrong->result_int(), 403);
    EXPECT_NE(wrong->body().find("Wrong name or password."), std::string::npos) << wrong->body();
    EXPECT_NE(wrong->body().find("|bob<"), std::string::npos) << "the name is kept in the form";
    EXPECT_EQ((*wrong)["Set-Cookie"], "");

    // Right at once after it, even the right password must wait; another address need not.
    auto early = login("name=bob&password=hunter2");
    ASSERT_TRUE(early);
    EXPECT_EQ(early->result_int(), 429);
    EXPECT_NE(early->body().find("Too many failed logins from your address: try again in 1 second"),
              std::string::npos)
        << early->body();
    EXPECT_EQ((*early)["Retry-After"], "1");
    EXPECT_EQ((*early)["Set-Cookie"], "");
    HttpClient elsewhere(net, server->port(), "127.0.0.2");
    auto other = login("name=Ann+%3C%26%3E&password=apple+pie", &elsewhere);
    ASSERT_TRUE(other);
    EXPECT_EQ(other->result_int(), 303) << other->body();

    std::this_thread::sleep_for(kFirstWait + 50ms);
    // An unknown name is refused as a wrong password is, and the next wait is longer.
    auto unknown = login("name=nobody&password=hunter2");
    ASSERT_TRUE(unknown);
    EXPECT_EQ(unknown->result_int(), 403);
    EXPECT_NE(unknown->body().find("Wrong name or password."), std::string::npos);
    std::this_thread::sleep_for(kFirstWait + 50ms);
    auto stillEarly = login("name=bob&password=hunter2");
    ASSERT_TRUE(stillEarly);
    EXPECT_EQ(stillEarly->result_int(), 429) << "the second failure in a row waits twice as long";
    std::this_thread::sleep_for(kFirstWait);
    EXPECT_NE(admit("name=bob&password=hunter2"), "");
}

// A client that takes another address for each try still tries one name no faster: the
// name's own failures slow it too, while other names go on as before.
TEST_F(LoginTest, AWrongPasswordSlowsItsNameFromEveryAddress) {
    auto wrong = login("name=bob&password=hunter3");
    ASSERT_TRUE(wrong);
    EXPECT_EQ(wrong->result_int(), 403);
    HttpClient second(net, server->port(), "127.0.0.2");
    auto early = login("name=bob&password=hunter2", &second);
    ASSERT_TRUE(early);
    EXPECT_EQ(early->result_int(), 429) << early->body();
    EXPECT_NE(early->body().find("Too many failed logins for this name: try again in 1 second"),
              std::string::npos)
        << early->body();
    EXPECT_EQ((*early)["Set-Cookie"], "");
    HttpClient third(net, server->port(), "127.0.0.3");
    auto other = login("name=Ann+%3C%26%3E&password=apple+pie", &third);
    ASSERT_TRUE(other);
    EXPECT_EQ(other->result_int(), 303) << other->body();
    std::this_thread::sleep_for(kFirstWait + 50ms);
    HttpClient fourth(net, server->port(), "127.0.0.4");
    auto later = login("name=bob&password=hunter2", &fourth);
    ASSERT_TRUE(later);
    EXPECT_EQ(later->result_int(), 303) << later->body();
}

TEST_F(LoginTest, ALoginComesFromTheLoginPageOnly) {
    struct Case {
        const char* what;
        HttpFields fields;
        int status;
    } cases[] = {
        {"no origin", {{"Content-Type", "application/x-www-form-urlencoded"}}, 403},
        {"another site",
         {{"Origin", "http://evil.example"}, {"Content-Type", "application/x-www-form-urlencoded"}},
         403},
        {"a script's text", {{"Origin", "OWN"}, {"Content-Type", "text/plain"}}, 415},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (auto& [name, value] : c.fields)
            if (value == "OWN") value = origin();
        auto res = login("name=bob&password=hunter2", nullptr, c.fields);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->result_int(), c.status) << res->body();
        EXPECT_EQ((*res)["Set-Cookie"], "");
    }
    EXPECT_EQ(sessions->count(), 0u);
    auto get = client->get("/login");
    ASSERT_TRUE(get);
    EXPECT_EQ(get->result_int(), 405);
}

TEST_F(LoginTest, ACookieIsRefusedAfterLogoutAndAfterTheServerStartsAgain) {
    std::string ann = admit("name=Ann+%3C%26%3E&password=apple+pie");
    ASSERT_NE(ann, "");
    auto out = client->post("/logout", "", {{"Cookie", ann}, {"Origin", origin()}});
    ASSERT_TRUE(out);
    EXPECT_EQ(out->result_int(), 204);
    EXPECT_NE((*out)["Set-Cookie"].find("Max-Age=0"), std::string::npos);
    EXPECT_EQ(sessions->count(), 0u);
    auto page = client->get("/", {{"Cookie", ann}});
    ASSERT_TRUE(page);
    EXPECT_EQ(page->body(), "<form>|</form>") << "the login page, not the desktop";
    EXPECT_EQ(status("/events", {{"Cookie", ann}}), 403);
    EXPECT_EQ(client->post("/logout", "", {{"Cookie", ann}})->result_int(), 403);

    std::string bob = admit("name=bob&password=hunter2");
    ASSERT_NE(bob, "");
    ASSERT_EQ(status("/static/quen.css", {{"Cookie", bob}}), 200);
    // The same port, so the same cookie name: ids live in the server's memory only.
    const int port = server->port();
    serve(port);
    ASSERT_EQ(server->port(), port);
    client = std::make_unique<HttpClient>(net, port);
    page = client->get("/", {{"Cookie", bob}});
    ASSERT_TRUE(page);
    EXPECT_EQ(page->body(), "<form>|</form>");
    EXPECT_EQ(status("/events", {{"Cookie", bob}}), 403);
}

TEST_F(LoginTest, APersonTakenOutOfTheUsersFileKeepsNoSession) {
    std::string ann = admit("name=Ann+%3C%26%3E&password=apple+pie");
    std::string bob = admit("name=bob&password=hunter2");
    ASSERT_NE(ann, "");
    ASSERT_NE(bob, "");
    ASSERT_EQ(status("/static/quen.css", {{"Cookie", ann}}), 200);
    // As quen user remove does, the file dated on so that its change shows at once.
    const fs::path file = root / "users.json";
    const auto before = fs::last_write_time(file);
    Users users = Users::read(file, false);
    ASSERT_TRUE(users.remove("Ann <&>"));
    users.write(file);
    fs::last_write_time(file, before + std::chrono::seconds(1));

    EXPECT_EQ(status("/events", {{"Cookie", ann}}), 403);
    auto page = client->get("/", {{"Cookie", ann}});
    ASSERT_TRUE(page);
    EXPECT_EQ(page->body(), "<form>|</form>") << "the login page, not the desktop";
    EXPECT_EQ(status("/static/quen.css", {{"Cookie", bob}}), 200) << "the others stay";
    EXPECT_EQ(sessions->count(), 1u);
    EXPECT_EQ(login("name=Ann+%3C%26%3E&password=apple+pie")->result_int(), 403);
}

// A design message is a designer's: the users file's mark, as it stands at each message,
// decides, whatever the page sends.
TEST_F(LoginTest, OnlyAPersonMarkedAsADesignerMayDesign) {
    const fs::path file = root / "users.json";
    auto mark = [&](bool designer) {
        // As quen user set does, the file dated on so that its change shows at once.
        const auto before = fs::last_write_time(file);
        Users users = Users::read(file, false);
        ASSERT_TRUE(users.setDesigner("bob", designer));
        users.write(file);
        fs::last_write_time(file, before + std::chrono::seconds(1));
    };
    mark(true);
    // Each person's page, its tab's stream attached so that the tab drives the session.
    struct Page {
        std::string cookie;
        std::string tab;
        std::unique_ptr<RawConnection> stream;
    };
    auto open = [&](const std::string& form) {
        Page p{admit(form), {}, nullptr};
        auto page = client->get("/", {{"Cookie", p.cookie}});
        if (page) p.tab = page->body().substr(page->body().find("</p>") + 4);
        p.stream = std::make_unique<RawConnection>(net, server->port());
        p.stream->send("GET /events?token=" + p.tab +
                       " HTTP/1.1\r\nHost: 127.0.0.1\r\nCookie: " + p.cookie + "\r\n\r\n");
        EXPECT_TRUE(p.stream->readUntil("retry:")) << p.stream->received();
        return p;
    };
    Page ann = open("name=Ann+%3C%26%3E&password=apple+pie");
    Page bob = open("name=bob&password=hunter2");
    auto design = [&](const Page& p) {
        auto res = client->post("/input", R"({"kind":"design","op":"enter","title":"Example"})",
                                {{"Cookie", p.cookie}, {"X-Quen-Token", p.tab}});
        return res ? res->result_int() : -1;
    };
    EXPECT_EQ(design(bob), 204) << "a designer";
    EXPECT_EQ(design(ann), 403) << "a person without the mark, posting as the page would";
    EXPECT_EQ(design({"", token, nullptr}), 403) << "the token designs nothing here";
    mark(false);
    EXPECT_EQ(design(bob), 403) << "the mark taken away";
}

}  // namespace
}  // namespace quen
