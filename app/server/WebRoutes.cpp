/*
 * Decides what a request may have and gives the answer. The connection first hands refuse() the
 * bare head, which checks Host, Origin, token or session, path and method; an empty result lets
 * the request through. After the body, answer() dispatches on the route, while a login goes
 * through answerLater() and an event stream is opened by the connection itself. routeOf() alone
 * tells paths apart, so these steps agree on what a request is. A session is found by its cookie;
 * the ticket in the query or a header tells which tab drives it.
 */
#include "app/server/WebRoutes.h"

#include <boost/url/parse.hpp>
#include <boost/url/parse_query.hpp>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <vector>

#include "app/designer/SessionDesigner.h"
#include "app/project/FormList.h"
#include "app/server/Health.h"
#include "app/server/Metrics.h"
#include "app/server/WebServer.h"
#include "app/sessions/Logins.h"
#include "app/sessions/ServerCounts.h"
#include "app/sessions/ServerLog.h"
#include "app/sessions/Session.h"
#include "app/sessions/Sessions.h"
#include "app/sessions/WebGuard.h"
#include "app/sessions/WebInput.h"
#include "app/sessions/WebProtocol.h"
#include "host/core/Failure.h"
#include "host/desktop/Desktop.h"

namespace quen {

namespace {

namespace http = boost::beast::http;

// The page draws from its own files only; nothing may frame it. The login page alone may
// send a form, to its own server.
constexpr const char* kLoginPolicy =
    "default-src 'self'; img-src 'self' data:; base-uri 'none'; form-action 'self'; "
    "frame-ancestors 'none'";
// Set on the answers that respond() builds and repeated in eventStreamHead(); the login page
// replaces two of them afterwards.
constexpr std::pair<const char*, const char*> kHeaders[] = {
    {"Cache-Control", "no-store"},
    {"X-Content-Type-Options", "nosniff"},
    {"Referrer-Policy", "no-referrer"},
    {"X-Frame-Options", "DENY"},
    {"Content-Security-Policy",
     "default-src 'self'; img-src 'self' data:; base-uri 'none'; form-action 'none'; "
     "frame-ancestors 'none'"},
};

// 11 stands for HTTP/1.1. The length is not set here: the connection does that with
// prepare_payload() when it sends the answer.
WebResponse respond(unsigned status, std::string body, const char* type) {
    WebResponse res{static_cast<http::status>(status), 11};
    for (const auto& [name, value] : kHeaders) res.set(name, value);
    res.set(http::field::content_type, type);
    res.body() = std::move(body);
    return res;
}

// The table is also the list of what may be served: a name whose ending is not in it gets nullptr,
// and so no file. The ending is compared in lower case, so LOGO.PNG is image/png. With
// picturesOnly the text types, scripts among them, get nullptr too.
const char* contentType(const std::string& name, bool picturesOnly) {
    static const std::pair<const char*, const char*> kTypes[] = {
        {".svg", "image/svg+xml"},
        {".png", "image/png"},
        {".gif", "image/gif"},
        {".bmp", "image/bmp"},
        {".jpg", "image/jpeg"},
        {".jpeg", "image/jpeg"},
        {".html", "text/html; charset=utf-8"},
        {".js", "text/javascript; charset=utf-8"},
        {".css", "text/css; charset=utf-8"},
    };
    std::string ext = std::filesystem::path(name).extension().string();
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const auto& [e, type] : kTypes)
        if (ext == e)
            return picturesOnly && std::string_view(type).starts_with("text/") ? nullptr : type;
    return nullptr;
}

// Reads a file that lies directly in dir; false when it does not or may not be served.
bool readServable(const std::filesystem::path& dir, const std::string& name, bool picturesOnly,
                  std::string& body, const char*& type) {
    // Must come before the name is joined to dir: it is decoded from the URL, and nothing further
    // down keeps the path inside dir.
    if (!isPlainFileName(name)) return false;
    std::filesystem::path file = dir / name;
    type = contentType(name, picturesOnly);
    std::error_code ec;
    if (!type || !std::filesystem::is_regular_file(file, ec)) return false;
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    std::ostringstream text;
    text << in.rdbuf();
    body = text.str();
    return true;
}

// Where a request goes, from its path with every segment decoded: a name holding "/" in
// escaped form stays one segment, and no plain file is called that.
struct Route {
    enum Kind {
        Page,
        Static,
        Picture,
        Events,
        Input,
        Snapshot,
        Forms,
        Schema,
        Login,
        Logout,
        Health,
        Metrics,
        None
    } kind = None;
    std::string name;
};

// Matches the whole path, by its number of segments too: /static/app.js is Static with the name
// app.js, while /static/js/app.js has three segments and is None.
Route routeOf(const boost::urls::url_view& url) {
    std::vector<std::string> segments(url.segments().begin(), url.segments().end());
    if (segments.empty()) return {Route::Page, {}};
    if (segments.size() == 1 && segments[0] == "events") return {Route::Events, {}};
    if (segments.size() == 1 && segments[0] == "input") return {Route::Input, {}};
    if (segments.size() == 1 && segments[0] == "snapshot") return {Route::Snapshot, {}};
    if (segments.size() == 1 && segments[0] == "forms") return {Route::Forms, {}};
    if (segments.size() == 1 && segments[0] == "design.schema.json") return {Route::Schema, {}};
    if (segments.size() == 1 && segments[0] == "login") return {Route::Login, {}};
    if (segments.size() == 1 && segments[0] == "logout") return {Route::Logout, {}};
    if (segments.size() == 1 && segments[0] == "healthz") return {Route::Health, {}};
    if (segments.size() == 1 && segments[0] == "metrics") return {Route::Metrics, {}};
    if (segments.size() == 2 && segments[0] == "static") return {Route::Static, segments[1]};
    if (segments.size() == 2 && segments[0] == "pictures") return {Route::Picture, segments[1]};
    return {};
}

// Empty for a target that does not start with a path, such as the absolute form with scheme and
// host. The view points into the head's own text, so it must not outlive the request.
std::optional<boost::urls::url_view> targetOf(const WebRequestHead& head) {
    auto url = boost::urls::parse_origin_form(head.target());
    if (!url) return std::nullopt;
    return *url;
}

// The value of the cookie of that name in a Cookie header, or "".
std::string_view cookieValue(std::string_view header, std::string_view name) {
    // The first match wins. The result is a view into the header passed in, not a copy.
    while (!header.empty()) {
        auto end = header.find(';');
        std::string_view pair = header.substr(0, end);
        header = end == std::string_view::npos ? std::string_view() : header.substr(end + 1);
        while (pair.starts_with(' ')) pair.remove_prefix(1);
        // The "=" must follow at once: the name quen-session-80 also begins the cookie
        // quen-session-8080, whose next character is 8.
        if (pair.size() > name.size() && pair.starts_with(name) && pair[name.size()] == '=')
            return pair.substr(name.size() + 1);
    }
    return {};
}

// The text as it stands in HTML, in an element or a quoted attribute.
std::string htmlText(std::string_view text) {
    std::string out;
    // Goes character by character, so the ampersands of the escapes it writes are not escaped
    // again.
    for (char c : text) switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out += c;
        }
    return out;
}

// Puts value in place of every {{slot}} of the text.
void fillSlot(std::string& text, std::string_view slot, const std::string& value) {
    const std::string mark = "{{" + std::string(slot) + "}}";
    // The search goes on behind the inserted value, so a value that holds the mark itself is not
    // filled again and cannot make the loop endless.
    for (auto at = text.find(mark); at != std::string::npos;
         at = text.find(mark, at + value.size()))
        text.replace(at, mark.size(), value);
}

// The fields of a form's body (application/x-www-form-urlencoded); false when it is not one.
bool formFields(const std::string& body, std::string& name, std::string& password) {
    // Fails on text that is not a valid query, such as one with a stray percent sign. A missing
    // field leaves its string as it was, and of two with the same key the last counts.
    auto params = boost::urls::parse_query(body);
    if (!params) return false;
    boost::urls::encoding_opts plus;
    // A form sends a space as "+" and a plus as %2B; without this a password with a space would
    // arrive with a plus in it.
    plus.space_as_plus = true;
    for (auto param : *params) {
        std::string key = param.key.decode(plus);
        if (key == "name") name = param.value.decode(plus);
        if (key == "password") password = param.value.decode(plus);
    }
    return true;
}

// Rounds up, so that a client that waits as told is not early: 1500 ms gives (1500 + 999) / 1000 =
// 2 seconds. A wait of zero still reads "1 second".
std::string waitText(std::chrono::milliseconds wait) {
    auto seconds = std::max<long long>(1, (wait.count() + 999) / 1000);
    return std::to_string(seconds) + (seconds == 1 ? " second" : " seconds");
}

}  // namespace

WebRoutes::WebRoutes(const WebServerOptions& options, Sessions& sessions, Site site)
    : options_(options), sessions_(sessions), site_(site) {}

// Browsers share cookies between all ports of a host, so the port in the name keeps two servers on
// one host from overwriting each other's session. It has to be set before requests come, as
// sessionOf() looks for this name.
void WebRoutes::setPort(int port) {
    cookie_ = "quen-session-" + std::to_string(port);
}

// The query comes first, for requests that cannot set a header, such as a browser's EventSource; a
// token there hides the header even when it is empty. The result serves two checks: refuse()
// compares it with the server's token, and drivingSession() asks the session whether that tab
// drives it.
std::string WebRoutes::ticketOf(const WebRequestHead& head) {
    auto url = targetOf(head);
    if (url) {
        auto param = url->params().find("token");
        if (param != url->params().end()) return std::string((*param).value);
    }
    return std::string(head["X-Quen-Token"]);
}

// More than a lookup: it may end the session it finds, so callers must be ready for null even
// where an earlier call gave a session. A session without a person, as page() opens for the token,
// is not held against the users file.
std::shared_ptr<Session> WebRoutes::sessionOf(const WebRequestHead& head) const {
    std::string_view id = cookieValue(head[http::field::cookie], cookie_);
    std::shared_ptr<Session> session = id.empty() ? nullptr : sessions_.find(id);
    // A person taken out of the users file is let in no more: their session ends, as at a
    // logout.
    if (session && options_.logins && !session->person().empty() &&
        !options_.logins->stillKnown(session->person())) {
        sessions_.end(session->id(), "removed from the users file");
        return nullptr;
    }
    return session;
}

WebResponse WebRoutes::error(unsigned status, const std::string& message) {
    return respond(status, nlohmann::json{{"error", message}}.dump(), "application/json");
}

// Written out as text with no Content-Length, since a stream's length is not known; Connection:
// close lets the client take the end of the connection as its end.
std::string WebRoutes::eventStreamHead() {
    std::string head = "HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\n";
    for (const auto& [name, value] : kHeaders) head += std::string(name) + ": " + value + "\r\n";
    return head + "Connection: close\r\n\r\n";
}

// An empty result lets the request go on; anything else is the answer to send. The order matters:
// the health check passes before the Host test, Host and Origin are judged before any secret is
// compared, and a page's method only after its token or session.
std::optional<WebResponse> WebRoutes::refuse(const WebRequestHead& head,
                                             const WebClient& client) const {
    auto url = targetOf(head);
    if (!url) return error(400, "the request's target is not a path");
    Route route = routeOf(*url);
    const bool gets = head.method() == http::verb::get;
    // A balancer's health check needs no session and learns nothing secret, from any host.
    if (site_ == Everything && route.kind == Route::Health && gets) return std::nullopt;
    // A host name this server answers to (a page from another site that renames itself to a
    // loopback address gets no further), no other site's origin, and the token.
    // Two of either leave it open which one counts: a request that sends two says nothing.
    if (head.count(http::field::host) > 1 || head.count(http::field::origin) > 1)
        return error(400, "a request may carry one Host and one Origin header, no more");
    // A missing Host passes the first test, but not the second one, where a server set to a
    // loopback host asks for a loopback name.
    std::string host(head[http::field::host]);
    auto hostAndPort = parseHostHeader(host);
    if (!host.empty() && !hostAndPort)
        return error(400, "the Host header must be a host name or address and a port, no more");
    if (isLoopbackHost(options_.host) && !(hostAndPort && isLoopbackHost(hostAndPort->host)))
        return error(403, "this server answers only to loopback addresses");
    auto origin = head.find(http::field::origin);
    // Origin must be this server as the client sees it: over TLS with Host example.org:8443, it
    // has to be https with that same name and port. A request without Origin goes on.
    if (origin != head.end() && origin->value() != (client.tls ? "https://" : "http://") + host)
        return error(403, "requests from another origin are refused");
    // A metrics-only port asks for no token and knows no other path, /healthz included; the Host
    // and Origin checks above hold here too.
    if (site_ == MetricsOnly) {
        if (route.kind != Route::Metrics) return error(404, "this port serves /metrics alone");
        if (!gets) return error(405, "this address takes only GET");
        return std::nullopt;
    }
    // Metrics go to whoever has their token, on the server's own port.
    if (route.kind == Route::Metrics) {
        // With no token set the path answers 404, so that nothing is ever compared with an empty
        // secret.
        if (options_.metricsToken.empty() || !options_.counts)
            return error(404,
                         "no metrics here: quen serve gives them with --metrics-token or "
                         "--metrics-port");
        std::string_view given = head[http::field::authorization];
        // substr(7) skips the seven characters of "Bearer ", the space included.
        if (!given.starts_with("Bearer ") || !sameSecret(given.substr(7), options_.metricsToken)) {
            WebResponse res = error(401, "the metrics need their token as a bearer");
            // HTTP wants a 401 to name the scheme that would be accepted.
            res.set(http::field::www_authenticate, "Bearer");
            return res;
        }
        if (!gets) return error(405, "this address takes only GET");
        return std::nullopt;
    }
    // Only its existence is kept: the handlers look the session up again, as it may end while the
    // body is read.
    bool session = sessionOf(head) != nullptr;
    const bool people = options_.logins != nullptr;
    if (!people && (route.kind == Route::Login || route.kind == Route::Logout))
        return error(404, "no such page: this server admits by its token, not by login");
    // With people to log in, one without a session sees the login page and its files only.
    if (!session && people && route.kind != Route::Page && route.kind != Route::Static &&
        route.kind != Route::Login && route.kind != Route::None)
        return error(403, "this page has no session: log in again");
    // A browser with a live session needs no server token. Its requests carry the tab's ticket in
    // the same place, which page() makes afresh and which would not match here.
    if (!session && !people && !sameToken(ticketOf(head), options_.token)) {
        // A page that comes back after a restart says what became of its desktop.
        if (route.kind == Route::Page && url->params().contains("restarted"))
            return respond(403,
                           "<!doctype html><meta charset=\"utf-8\"><title>Quen</title><p>The "
                           "server was restarted, and this desktop with it. Open the address "
                           "that quen serve printed for a fresh one.</p>",
                           "text/html; charset=utf-8");
        return error(403, "this address needs the token that quen serve printed");
    }
    if (route.kind == Route::None) return error(404, "no such page");
    bool posted = route.kind == Route::Input || route.kind == Route::Snapshot ||
                  route.kind == Route::Login || route.kind == Route::Logout;
    http::verb wanted = posted ? http::verb::post : http::verb::get;
    if (head.method() != wanted) {
        WebResponse res = error(
            405, std::string("this address takes only ") + std::string(http::to_string(wanted)));
        res.set(http::field::allow, http::to_string(wanted));
        return res;
    }
    // The stream and the input are a session's: the token alone opens none.
    if (!session && (route.kind == Route::Events || route.kind == Route::Input ||
                     route.kind == Route::Snapshot))
        return error(403, "this page has no session: open the address that quen serve printed");
    // A login comes from the login page only: a form of another site, or a script posting
    // as if it were one, carries another origin or none, or another type.
    if (route.kind == Route::Login) {
        // An Origin that is present has already been matched with Host above, so only its absence
        // is left to refuse.
        if (origin == head.end())
            return error(403, "a login must come from the login page (it carries no Origin)");
        std::string_view type = head[http::field::content_type];
        // Only the start is compared, as a charset may follow the type.
        if (!type.starts_with("application/x-www-form-urlencoded"))
            return error(415, "a login is a form: application/x-www-form-urlencoded");
    }
    return std::nullopt;
}

bool WebRoutes::isEventStream(const WebRequestHead& head) {
    auto url = targetOf(head);
    return url && routeOf(*url).kind == Route::Events;
}

WebResponse WebRoutes::answer(const WebRequest& request, const WebClient& client) const {
    // Relies on refuse() having passed the same request: the target is taken as valid without a
    // check, and the method is not looked at again.
    Route route = routeOf(*targetOf(request));
    std::string body;
    const char* type = nullptr;
    switch (route.kind) {
        case Route::Page:
            return page(request, client);
        case Route::Static:
            if (!readServable(options_.webDir, route.name, false, body, type))
                return error(404, "no such file");
            return respond(200, std::move(body), type);
        case Route::Picture:
            // true keeps pages, scripts and styles that lie among the pictures from being served.
            if (!readServable(options_.picturesDir, route.name, true, body, type))
                return error(404, "no such picture");
            return respond(200, std::move(body), type);
        case Route::Forms:
            return respond(200, formListJson(listForms(options_.formsDir)), "application/json");
        case Route::Schema: {
            std::ifstream in(options_.schemaFile, std::ios::binary);
            std::ostringstream text;
            // Inserting an empty file sets the stream's fail state, so an empty schema counts as
            // missing too.
            if (!(in && text << in.rdbuf())) return error(404, "the design schema is missing");
            return respond(200, text.str(), "application/schema+json");
        }
        case Route::Input:
            return input(request);
        case Route::Snapshot:
            return wholeSnapshot(request);
        case Route::Logout:
            return logout(request, client);
        case Route::Health:
            return health();
        case Route::Metrics:
            // On a metrics-only port refuse() lets the request through without looking at counts,
            // so it can still be null here.
            if (!options_.counts) return error(404, "no metrics here");
            return respond(200,
                           metricsText(*options_.counts, sessions_.count(),
                                       options_.health && options_.health->draining()),
                           kMetricsType);
        // Not answered here: the connection sends logins to answerLater() and opens event streams
        // itself, and refuse() has turned None away.
        case Route::Login:
        case Route::Events:
        case Route::None:
            break;
    }
    return error(404, "no such page");
}

WebResponse WebRoutes::page(const WebRequest& request, const WebClient& client) const {
    std::string body;
    const char* type = nullptr;
    // Read before a session is opened, so a missing page does not leave a session behind.
    if (!readServable(options_.webDir, "index.html", false, body, type))
        return error(500, "the page is missing from " + options_.webDir.string());
    // A reload, or a second tab of the same browser, rejoins its session; the token opens one.
    std::shared_ptr<Session> session = sessionOf(request);
    bool opened = false;
    if (!session && options_.logins)
        return loginPage(200,
                         targetOf(request)->params().contains("restarted")
                             ? "The server was restarted: log in again for a fresh desktop."
                             : "",
                         "");
    if (!session) {
        // Without logins, whoever got past refuse() is admitted by the token, so the session is
        // opened with no person. Null means that there is no place for it, and full() tells the
        // client why.
        session = sessions_.open({}, client.address);
        if (!session) return full();
        opened = true;
    }
    // The page's links carry its tab ticket, as every request of the page does.
    fillSlot(body, "token", makeToken());
    // Filled after the token, so a person whose name reads like the token slot keeps it as plain
    // text.
    fillSlot(body, "person", htmlText(session->person()));
    WebResponse res = respond(200, std::move(body), type);
    if (opened) res.set(http::field::set_cookie, sessionCookie(session->id(), client));
    return res;
}

// A server with no health object reports that it is serving. Otherwise an empty problem means 200,
// and any text means 503 with that text as the body.
WebResponse WebRoutes::health() const {
    const std::string problem = options_.health ? options_.health->problem() : "";
    if (problem.empty()) return respond(200, "serving\n", "text/plain; charset=utf-8");
    return respond(503, problem + "\n", "text/plain; charset=utf-8");
}

// Called when open() gave no session. Draining is told apart because it passes: the client gets
// Retry-After, in seconds, while a full server cannot say when a place comes free.
WebResponse WebRoutes::full() const {
    if (sessions_.draining()) {
        WebResponse res = respond(503,
                                  "<!doctype html><meta charset=\"utf-8\"><title>Quen</title><p>"
                                  "The server is restarting. Try again in a moment.</p>",
                                  "text/html; charset=utf-8");
        res.set(http::field::retry_after, "5");
        return res;
    }
    return respond(503,
                   "<!doctype html><meta charset=\"utf-8\"><title>Quen</title><p>This quen serve "
                   "already holds " +
                       std::to_string(sessions_.limit()) +
                       " desktops, as many as it may. Try again once someone has left.</p>",
                   "text/html; charset=utf-8");
}

// HttpOnly keeps the id from the page's scripts, and SameSite=Strict keeps it out of requests that
// other sites start. Secure is added only over TLS, as a browser may not keep such a cookie from a
// plain connection. With no Max-Age the cookie lasts as long as the browser's own session.
std::string WebRoutes::sessionCookie(const std::string& id, const WebClient& client) const {
    return cookie_ + "=" + id + "; Path=/; HttpOnly; SameSite=Strict" +
           (client.tls ? "; Secure" : "");
}

WebResponse WebRoutes::loginPage(unsigned status, const std::string& message,
                                 const std::string& name) const {
    std::string body;
    const char* type = nullptr;
    if (!readServable(options_.webDir, "login.html", false, body, type))
        return error(500, "the login page is missing from " + options_.webDir.string());
    fillSlot(body, "message", htmlText(message));
    // Escaped because it is what the client typed, and filled last, so that a name that reads like
    // the message slot stays text.
    fillSlot(body, "name", htmlText(name));
    WebResponse res = respond(status, std::move(body), type);
    // set() replaces the policy that respond() put in, whose form-action 'none' would keep the
    // browser from sending the login form.
    res.set("Content-Security-Policy", kLoginPolicy);
    // A form's post carries the page's origin only where the referrer may go: here, home.
    res.set("Referrer-Policy", "same-origin");
    return res;
}

bool WebRoutes::answersLater(const WebRequestHead& head) const {
    auto url = targetOf(head);
    return options_.logins && url && routeOf(*url).kind == Route::Login;
}

void WebRoutes::answerLater(const WebRequest& request, const WebClient& client,
                            std::function<void(WebResponse)> done) const {
    // Each way through calls done once: at once for a garbled form, otherwise from the callback of
    // attempt(). The callback holds copies of the name, the old cookie and the client, but also
    // this, so the routes must outlive a pending attempt. The password is moved along and not
    // captured.
    std::string name, password;
    if (!formFields(request.body(), name, password))
        return done(loginPage(400, "The login form came garbled; try again.", ""));
    // A browser that logs in as someone else leaves the session it had.
    std::string before(cookieValue(request[http::field::cookie], cookie_));
    options_.logins->attempt(
        client.address, name, std::move(password),
        [this, name, before, client, done = std::move(done)](Logins::Outcome outcome) {
            const std::string& address = client.address;
            using Verdict = Logins::Verdict;
            if (outcome.verdict == Verdict::Wait) {
                WebResponse res =
                    loginPage(429,
                              std::string("Too many failed logins ") +
                                  (outcome.forName ? "for this name" : "from your address") +
                                  ": try again in " + waitText(outcome.wait) + ".",
                              name);
                res.set(http::field::retry_after,
                        std::to_string((outcome.wait.count() + 999) / 1000));
                return done(std::move(res));
            }
            if (outcome.verdict != Verdict::Admitted && options_.log)
                options_.log->write(
                    "login.failed",
                    outcome.verdict == Verdict::Wait ? "quen serve: login refused: must wait"
                                                     : "quen serve: failed login",
                    {{"name", name},
                     {"address", address},
                     {"wait", std::to_string(outcome.wait.count() / 1000.0), true}});
            if (outcome.verdict == Verdict::Refused && options_.counts)
                options_.counts->loginFailed();
            // The name is put back into the form; the password has to be typed again.
            if (outcome.verdict == Verdict::Refused)
                return done(loginPage(
                    403,
                    "Wrong name or password. You may try again in " + waitText(outcome.wait) + ".",
                    name));
            // Only an admitted login gets this far, so a failed one leaves the browser's earlier
            // session as it was.
            if (options_.log)
                options_.log->write("login.ok", "quen serve: login",
                                    {{"name", name}, {"address", address}});
            // A new session, with a new id: no id a browser held before the login admits.
            if (!before.empty()) sessions_.end(before, "logged in as someone else");
            std::shared_ptr<Session> session =
                sessions_.open(outcome.person, address, outcome.designer);
            if (!session) return done(full());
            // 303 makes the browser fetch "/" with GET, so a reload of the page does not post the
            // password again.
            WebResponse res = respond(303, {}, "text/plain; charset=utf-8");
            res.set(http::field::location, "/");
            res.set(http::field::set_cookie, sessionCookie(session->id(), client));
            done(std::move(res));
        });
}

WebResponse WebRoutes::logout(const WebRequest& request, const WebClient& client) const {
    // The session may already be gone by now; the cookie is cleared all the same.
    if (std::shared_ptr<Session> session = sessionOf(request))
        sessions_.end(session->id(), "logout");
    WebResponse res = noContent();
    // Max-Age=0 makes the browser drop the cookie. Name and Path must be those of sessionCookie(),
    // or the browser would keep the old one.
    res.set(http::field::set_cookie, cookie_ + "=; Path=/; Max-Age=0; HttpOnly; SameSite=Strict" +
                                         (client.tls ? "; Secure" : ""));
    return res;
}

// Gives either the session or a refusal, never both, so callers may dereference refusal when the
// result is null. 403 means that the session is gone, 409 that it lives on but this request's
// ticket does not drive it.
std::shared_ptr<Session> WebRoutes::drivingSession(const WebRequest& request,
                                                   std::optional<WebResponse>& refusal) const {
    std::shared_ptr<Session> session = sessionOf(request);
    if (!session)
        refusal = error(403, "this page's session has ended: reload to start again");
    else if (!session->drivenBy(ticketOf(request)))
        refusal = error(409, "this desktop was opened in another tab: take it back to use it here");
    return refusal ? nullptr : session;
}

// A 204 has no body, so the type that respond() sets is taken out again.
WebResponse WebRoutes::noContent() {
    WebResponse res = respond(204, {}, "application/json");
    res.erase(http::field::content_type);
    return res;
}

WebResponse WebRoutes::input(const WebRequest& request) const {
    // Parsing with exceptions off: broken JSON gives a value that is no object, so it falls
    // through and is left to parseWebInput() to judge.
    const auto message = nlohmann::json::parse(request.body(), nullptr, false);
    if (message.is_object() && message.contains("kind") && message.at("kind") == "design")
        return designInput(request, message);
    Input in;
    try {
        in = parseWebInput(request.body());
    } catch (const WebInputError& e) {
        return error(400, e.what());
    }
    std::optional<WebResponse> refusal;
    std::shared_ptr<Session> session = drivingSession(request, refusal);
    if (!session) return std::move(*refusal);
    // Comes after the check of the tab, so that one which no longer drives the desktop does not
    // touch the session.
    sessions_.touch(*session);
    if (!session->input().push(std::move(in))) return error(503, "the server is stopping");
    return noContent();
}

// A design message runs on the session's desktop, by the designer its runner set up; what
// it refuses shows in the form's design entry, or on the status line.
WebResponse WebRoutes::designInput(const WebRequest& request, const nlohmann::json& message) const {
    std::optional<WebResponse> refusal;
    std::shared_ptr<Session> session = drivingSession(request, refusal);
    if (!session) return std::move(*refusal);
    // A person designs while the users file marks them as a designer; the tokened address
    // when the server was started to design. Leaving design mode without saving is always
    // allowed, so that one whose mark was taken away gives the form's lock back.
    const bool may =
        options_.logins ? options_.logins->designs(session->person()) : options_.design;
    if (!may) {
        // Without the mark, a message whose op is leave passes, the same with save set to true
        // gets 403, and another op is refused at once.
        const bool leaves = message.contains("op") && message.at("op") == "leave";
        if (!leaves) return error(403, "this session may not design forms");
        if (message.contains("save") && message.at("save") == true)
            return error(403, "this session may no longer design forms: leave without saving");
    }
    sessions_.touch(*session);
    // The message is captured by value, as the work may run when the request is gone. The 204
    // below thus says only that it was queued; what goes wrong later shows on the desktop, not in
    // this answer.
    const bool queued = session->input().post([message](Desktop& desktop) {
        SessionDesigner* designer = SessionDesigner::of(desktop);
        if (!designer) return desktop.setStatus("this desktop designs no forms");
        try {
            // The HTTP answer does not wait for this, so a Failure is caught here and its text put
            // on the status line.
            designer->handle(message);
        } catch (const Failure& f) {
            desktop.setStatus(f.what());
        }
    });
    if (!queued) return error(503, "the server is stopping");
    return noContent();
}

WebResponse WebRoutes::wholeSnapshot(const WebRequest& request) const {
    std::optional<WebResponse> refusal;
    std::shared_ptr<Session> session = drivingSession(request, refusal);
    if (!session) return std::move(*refusal);
    // Only asks the feed for it: the 204 carries no snapshot, and the session is not touched as it
    // is by input.
    session->feed().requestWhole();
    return noContent();
}

}  // namespace quen
