#pragma once
// What the web server answers: who may come in, the page and its files, the pictures of
// the Quen directory, the input (/input) and the page's request for the whole snapshot
// (/snapshot). The snapshot stream (/events) is the connection's to run; this only tells it
// apart.
//
// The tokened address admits a browser: its page request opens a session, whose id the
// answer sets as a cookie, and every later request of that browser comes in by the cookie.
// Each page load is handed a tab ticket of its own in the token's place, which its stream
// and its input carry: the tab whose stream attached last drives the session.
//
// With people to log in (WebServerOptions::logins) the token admits no one: a browser
// without a session gets the login page, and a right name and password opens a session for
// that person; logging out ends it.
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

namespace quen {

class Session;
class Sessions;
struct WebServerOptions;

using WebRequestHead = boost::beast::http::request_header<>;
using WebRequest = boost::beast::http::request<boost::beast::http::string_body>;
using WebResponse = boost::beast::http::response<boost::beast::http::string_body>;

// Who sent a request: the client's address, and whether the client spoke TLS, to this server
// or to the trusted proxy in front of it, which makes its pages' origin an https one.
struct WebClient {
    std::string address;
    bool tls = false;
};

class WebRoutes {
  public:
    // The routes of the server's port, or of the port the metrics have to themselves.
    enum Site { Everything, MetricsOnly };
    WebRoutes(const WebServerOptions& options, Sessions& sessions, Site site = Everything);
    // The cookie is named after the port, since browsers keep cookies by host alone.
    void setPort(int port);

    // The refusal of a request that may not come in, from its head alone, so that such a
    // request costs nothing more: a foreign host or origin, neither the token nor a session,
    // a malformed target, a path or method this server has no answer for.
    std::optional<WebResponse> refuse(const WebRequestHead& head, const WebClient& client) const;
    static bool isEventStream(const WebRequestHead& head);
    // The session the request's cookie names, if it is open.
    std::shared_ptr<Session> sessionOf(const WebRequestHead& head) const;
    // The token or tab ticket the request carries (the token parameter, else X-Quen-Token).
    static std::string ticketOf(const WebRequestHead& head);
    Sessions& sessions() const { return sessions_; }
    // The answer to a request that came in from the client.
    WebResponse answer(const WebRequest& request, const WebClient& client) const;
    // Whether the request is answered by answerLater (a login, whose password check is slow),
    // which calls done from another thread, or at once when the client must wait first.
    bool answersLater(const WebRequestHead& head) const;
    void answerLater(const WebRequest& request, const WebClient& client,
                     std::function<void(WebResponse)> done) const;

    // {"error": message} with the status, and the headers every answer carries.
    static WebResponse error(unsigned status, const std::string& message);
    // The head of the event stream, which runs until the connection closes.
    static std::string eventStreamHead();

  private:
    WebResponse page(const WebRequest& request, const WebClient& client) const;
    WebResponse health() const;
    WebResponse input(const WebRequest& request) const;
    WebResponse designInput(const WebRequest& request, const nlohmann::json& message) const;
    // The page found a change it cannot apply: its stream sends the whole snapshot next.
    WebResponse wholeSnapshot(const WebRequest& request) const;
    // The session the request's tab drives, else none and the refusal to answer.
    std::shared_ptr<Session> drivingSession(const WebRequest& request,
                                            std::optional<WebResponse>& refusal) const;
    static WebResponse noContent();
    WebResponse loginPage(unsigned status, const std::string& message,
                          const std::string& name) const;
    WebResponse logout(const WebRequest& request, const WebClient& client) const;
    // The answer when as many sessions are open as may be.
    WebResponse full() const;
    // The cookie that names the session, as the answer sets it: kept to TLS when the client
    // speaks it.
    std::string sessionCookie(const std::string& id, const WebClient& client) const;

    const WebServerOptions& options_;
    Sessions& sessions_;
    Site site_;
    std::string cookie_ = "quen-session";
};

}  // namespace quen
