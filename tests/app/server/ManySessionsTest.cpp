// Many people at once on one quen serve, each in a browser session of their own: every one
// opens the demonstration, edits a record of the shared table in a table frame, posts it
// and closes the form, all through the server's routes and each session's own desktop
// thread. CI runs it built with ThreadSanitizer, which must find nothing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <boost/asio/io_context.hpp>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "app/project/BuildData.h"
#include "app/project/ShippedModules.h"
#include "app/server/WebServer.h"
#include "app/sessions/ServerCounts.h"
#include "app/sessions/SessionDesktops.h"
#include "app/sessions/Sessions.h"
#include "host/core/Clock.h"
#include "host/desktop/Desktop.h"
#include "host/desktop/OpenForm.h"
#include "host/desktop/Snapshot.h"
#include "host/tables/TCursor.h"
#include "tests/support/HttpClient.h"
#include "tests/support/TempFolder.h"

namespace quen {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using nlohmann::json;
using testing::HttpClient;
using testing::HttpFields;
using testing::RawConnection;

constexpr int kPeople = 8;
// Generous: the sanitizer build runs many times slower.
constexpr auto kLongestWait = 120s;
const std::string kToken = "0123456789abcdef0123456789abcdef";

// The text session i types into the record it edits.
std::string editedBy(int i) {
    return "Edited by session " + std::to_string(i);
}

// The demonstration's colours as the table holds them: name to text.
std::map<std::string, std::string> colours(const fs::path& quen) {
    ManualClock clock;
    Desktop look(clock);
    look.setAlias("Quen", quen);
    TCursor c;
    c.open(look, ":Quen:TABTEXT.DB");
    std::map<std::string, std::string> out;
    c.scan([&] { out[c.field("TabName").asString()] = c.field("Text").asString(); });
    return out;
}

class ManySessions : public ::testing::Test {
  protected:
    void SetUp() override {
        fs::create_directories(root / "web");
        std::ofstream(root / "web" / "index.html")
            << "<script src=\"/static/q.js?token={{token}}\">";
        ASSERT_EQ(buildData(fs::path(QUEN_SOURCE_DIR) / "data", root / "quen", root / "quen"), 0);
        desktops.emplace(SessionDesktopSetup{"Pravel",
                                             [](Desktop& d) { registerShippedModules(d); },
                                             {{"Quen", root / "quen"}},
                                             {},
                                             std::make_shared<ServerCounts>(),
                                             {}});
        SessionLimits limits;
        limits.maxSessions = 2 * kPeople;
        sessions.emplace(clock, limits, desktops->runner());
        ASSERT_EQ(sessions->prepare(), "");
        WebServerOptions options;
        options.token = kToken;
        options.webDir = root / "web";
        options.picturesDir = desktops->picturesDir();
        options.formsDir = desktops->formsDir();
        server.emplace(options, *sessions);
        server->start();
    }
    void TearDown() override {
        if (server) server->stop();
        server.reset();
        sessions.reset();
    }

    testing::TempFolder root{"many-sessions"};
    SteadyClock clock;
    std::optional<SessionDesktops> desktops;
    std::optional<Sessions> sessions;
    std::optional<WebServer> server;
};

// One person in a browser of their own, on their own thread and event loop.
struct Person {
    int i;
    int port;
    Sessions& sessions;
    std::vector<std::string> faults;

    void fault(const std::string& what, const std::string& seen = {}) {
        faults.push_back(what + (seen.empty() ? "" : ": " + seen.substr(0, 2000)));
    }

    // Opens the tokened address, attaches the page's stream and works on record i.
    void work() {
        boost::asio::io_context net;
        HttpClient client(net, port);
        auto page = client.get("/?token=" + kToken);
        if (!page || page->result_int() != 200) return fault("the page did not open");
        std::string setCookie((*page)["Set-Cookie"]);
        const std::string cookie = setCookie.substr(0, setCookie.find(';'));
        std::smatch ticket;
        if (!std::regex_search(page->body(), ticket, std::regex("token=([0-9a-f]+)")))
            return fault("the page has no tab ticket", page->body());
        const std::string tab = ticket[1];

        RawConnection stream(net, port);
        stream.send("GET /events?token=" + tab +
                    " HTTP/1.1\r\nHost: 127.0.0.1\r\nCookie: " + cookie + "\r\n\r\n");
        if (!stream.readUntil("event: snapshot", kLongestWait) ||
            !stream.readUntil("}\n\n", kLongestWait))
            return fault("no whole snapshot came", stream.received());
        const std::string& got = stream.received();
        auto data = got.find("data: ", got.find("event: snapshot"));
        json whole =
            json::parse(got.substr(data + 6, got.find("\n\n", data) - data - 6), nullptr, false);
        // The text field of record i in the frame of the demonstration that shows them all.
        std::optional<json> field;
        for (const auto& form : whole["forms"])
            if (form["title"] == "quenexample")
                for (const auto& o : form["objects"])
                    if (o["name"] == "c" && o.value("row", -1) == i) field = o;
        if (!field) return fault("record " + std::to_string(i) + " is not shown", got);

        const HttpFields fields{{"Cookie", cookie}, {"X-Quen-Token", tab}};
        auto send = [&](const json& input) {
            auto res = client.post("/input", input.dump(), fields);
            if (!res || res->result_int() != 204)
                fault("the input " + input.dump() + " was refused", res ? res->body() : "");
        };
        const int x = (*field)["x"].get<int>() + (*field)["w"].get<int>() / 2;
        const int y = (*field)["y"].get<int>() + (*field)["h"].get<int>() / 2;
        send({{"kind", "down"}, {"button", "left"}, {"x", x}, {"y", y}});
        send({{"kind", "up"}, {"button", "left"}, {"x", x}, {"y", y}});
        send({{"kind", "key"}, {"key", "F9"}});
        send({{"kind", "key"}, {"key", "CtrlA"}});
        send({{"kind", "type"}, {"text", editedBy(i)}});
        if (!stream.readUntil(editedBy(i), kLongestWait))
            return fault("the typed text was not shown", stream.received());
        send({{"kind", "key"}, {"key", "F9"}});
        send({{"kind", "close"}, {"title", "quenexample"}});
        const std::string id = cookie.substr(cookie.find('=') + 1);
        // The close comes after the post in the session's queue: once the form is gone the
        // post is done.
        auto until = std::chrono::steady_clock::now() + kLongestWait;
        std::shared_ptr<Session> session = sessions.find(id);
        if (!session) return fault("the session is gone before its end");
        while (!closed(*session) && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(20ms);
        if (!closed(*session)) fault("the form did not close");
        sessions.end(id);
    }

    // Asks the session's own thread whether the demonstration is still open.
    static bool closed(Session& session) {
        auto open = std::make_shared<std::promise<bool>>();
        auto answer = open->get_future();
        if (!session.input().post(
                [open](Desktop& d) { open->set_value(d.findForm("quenexample") != nullptr); }))
            return true;
        return answer.wait_for(kLongestWait) == std::future_status::ready && !answer.get();
    }
};

TEST_F(ManySessions, EachOpensEditsPostsAndClosesAtOnce) {
    std::vector<Person> people;
    for (int i = 0; i < kPeople; ++i) people.push_back({i, server->port(), *sessions, {}});
    std::vector<std::thread> threads;
    for (auto& p : people) threads.emplace_back([&p] { p.work(); });
    for (auto& t : threads) t.join();
    for (const auto& p : people)
        for (const auto& f : p.faults) ADD_FAILURE() << "session " << p.i << ": " << f;

    // Each record holds what its own session posted; the others are as shipped.
    const auto now = colours(root / "quen");
    std::vector<std::string> edited;
    for (const auto& [name, text] : now)
        if (text.starts_with("Edited by session ")) edited.push_back(text);
    std::sort(edited.begin(), edited.end());
    std::vector<std::string> expected;
    for (int i = 0; i < kPeople; ++i) expected.push_back(editedBy(i));
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(edited, expected);
}

// Desktops on threads of their own, each posting to a record of its own of one table while the
// others follow: each is told of the others' posts, catches up between its own, and once all
// have posted shows every record's last value and none before it.
TEST_F(ManySessions, DesktopsFollowEachOthersPostsOnThreadsOfTheirOwn) {
    std::ofstream(root / "quen" / "Watch.json") << R"({"title": "Watch", "page": {"w": 6000,
      "h": 3000, "children": [{"type": "tableFrame", "name": "frame", "table": ":Quen:TABTEXT.DB",
      "x": 100, "y": 100, "w": 5000, "h": 2300, "children": [{"type": "record", "name": "r",
      "x": 0, "y": 0, "w": 5000, "h": 220, "children": [
        {"type": "field", "name": "t", "field": "Text", "x": 60, "y": 20, "w": 4000, "h": 180}]}]}]}})";
    const auto names = [&] {
        std::vector<std::string> out;
        for (const auto& [name, text] : colours(root / "quen")) out.push_back(name);
        return out;
    }();
    ASSERT_GE(names.size(), std::size_t(kPeople));
    constexpr int kPosts = 20;
    auto posted = [](int i, int k) {
        return "Posted by " + std::to_string(i) + " as " + std::to_string(k);
    };
    std::atomic<int> done = 0;
    std::vector<std::string> faults(kPeople);
    std::vector<std::thread> threads;
    for (int i = 0; i < kPeople; ++i)
        threads.emplace_back([&, i] {
            SteadyClock steady;
            Desktop d(steady);
            std::atomic<bool> told = false;
            d.setOnTablesChanged([&told] { told = true; });
            d.setAlias("Quen", root / "quen");
            d.addModule({"Watch", false, {}});
            d.openForm("Watch");
            TCursor mine;
            mine.open(d, ":Quen:TABTEXT.DB");
            if (!mine.locate("TabName", names[static_cast<std::size_t>(i)]))
                return void(faults[static_cast<std::size_t>(i)] = "no record to post");
            mine.edit();
            for (int k = 0; k < kPosts; ++k) {
                mine.setField("Text", posted(i, k));
                if (!mine.post()) faults[static_cast<std::size_t>(i)] = mine.keyViolation();
                if (told.exchange(false)) d.catchUpData(false);
            }
            ++done;
            while (done < kPeople) std::this_thread::sleep_for(1ms);
            d.catchUpData(false);
            std::string shown;
            for (const auto& form : d.snapshot().forms)
                for (const auto& o : form.objects) shown += o.json;
            for (int j = 0; j < kPeople; ++j)
                for (int k = 0; k < kPosts; ++k)
                    if ((shown.find(posted(j, k) + "\"") != std::string::npos) != (k == kPosts - 1))
                        faults[static_cast<std::size_t>(i)] +=
                            " " + posted(j, k) + (k == kPosts - 1 ? " missing" : " shown");
        });
    for (auto& t : threads) t.join();
    for (int i = 0; i < kPeople; ++i)
        EXPECT_EQ(faults[static_cast<std::size_t>(i)], "") << "desktop " << i;
}

}  // namespace
}  // namespace quen
