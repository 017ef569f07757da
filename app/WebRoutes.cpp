/*
 * Decides what a request to the page's server gets, in two steps that share one path parser.
 * refuse judges the head alone, in the order host, origin, target, token, path and method; answer
 * then serves the request by its route. The order is binding: answer takes the target apart
 * without asking whether it parses, which holds only once refuse has let the head pass. Files are
 * read anew for each request, and input goes on to the queue that the constructor was given.
 */
#include "app/WebRoutes.h"

#include <boost/url/parse.hpp>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <vector>

#include "app/FormList.h"
#include "app/WebGuard.h"
#include "app/WebInput.h"
#include "app/WebProtocol.h"
#include "app/WebServer.h"

namespace quen {

namespace {

namespace http = boost::beast::http;

// The page draws from its own files only; nothing may frame it.
constexpr std::pair<const char*, const char*> kHeaders[] = {
    {"Cache-Control", "no-store"},
    {"X-Content-Type-Options", "nosniff"},
    {"Referrer-Policy", "no-referrer"},
    {"X-Frame-Options", "DENY"},
    {"Content-Security-Policy",
     "default-src 'self'; img-src 'self' data:; base-uri 'none'; form-action 'none'; "
     "frame-ancestors 'none'"},
};

// The 11 is Beast's way to write HTTP/1.1. No Content-Length is set here; in Beast that takes a
// prepare_payload call on the finished response.
WebResponse respond(unsigned status, std::string body, const char* type) {
    WebResponse res{static_cast<http::status>(status), 11};
    for (const auto& [name, value] : kHeaders) res.set(name, value);
    res.set(http::field::content_type, type);
    res.body() = std::move(body);
    return res;
}

// The table is also the list of what may be served: an extension it lacks gives nullptr, which
// readServable takes as a no. With picturesOnly the text types give nullptr as well, so "a.PNG" is
// image/png either way, while "a.html" has a type only when picturesOnly is false.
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
    // tolower is undefined for negative values, which a plain char can hold for bytes above 127,
    // hence the cast first.
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const auto& [e, type] : kTypes)
        if (ext == e)
            return picturesOnly && std::string_view(type).starts_with("text/") ? nullptr : type;
    return nullptr;
}

// Reads a file that lies directly in dir; false when it does not or may not be served.
bool readServable(const std::filesystem::path& dir, const std::string& name, bool picturesOnly,
                  std::string& body, const char*& type) {
    // The name is judged before it is joined to dir, since a joined path could lead out of the
    // directory.
    if (!isPlainFileName(name)) return false;
    std::filesystem::path file = dir / name;
    // type is written even when the answer is false; body changes only on success.
    type = contentType(name, picturesOnly);
    std::error_code ec;
    // The error_code form keeps a file system error from throwing; it reads as "not a regular
    // file". A directory is turned away here too.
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
    // None is the default, so a path that matches nothing needs no case of its own in routeOf.
    enum Kind { Page, Static, Picture, Events, Input, Forms, None } kind = None;
    std::string name;
};

// The number of segments must fit exactly. "/static/app.js" gives Static with the name "app.js",
// while "/static/a/b" has three segments and gives None. "/events/" ends in an empty second
// segment, so it is None too.
Route routeOf(const boost::urls::url_view& url) {
    std::vector<std::string> segments(url.segments().begin(), url.segments().end());
    if (segments.empty()) return {Route::Page, {}};
    if (segments.size() == 1 && segments[0] == "events") return {Route::Events, {}};
    if (segments.size() == 1 && segments[0] == "input") return {Route::Input, {}};
    if (segments.size() == 1 && segments[0] == "forms") return {Route::Forms, {}};
    if (segments.size() == 2 && segments[0] == "static") return {Route::Static, segments[1]};
    if (segments.size() == 2 && segments[0] == "pictures") return {Route::Picture, segments[1]};
    return {};
}

std::optional<boost::urls::url_view> targetOf(const WebRequestHead& head) {
    auto url = boost::urls::parse_origin_form(head.target());
    if (!url) return std::nullopt;
    return *url;
}

}  // namespace

// Both are kept as references, so the options and the input must outlive this object.
WebRoutes::WebRoutes(const WebServerOptions& options, WebInput& input)
    : options_(options), input_(input) {}

// dump escapes quotes and backslashes, so any quoted name in the message leaves the JSON whole.
WebResponse WebRoutes::error(unsigned status, const std::string& message) {
    return respond(status, nlohmann::json{{"error", message}}.dump(), "application/json");
}

// Written as text and not as a WebResponse because the stream has no length to announce: the end
// of the connection is the end of the body.
std::string WebRoutes::eventStreamHead() {
    std::string head = "HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\n";
    for (const auto& [name, value] : kHeaders) head += std::string(name) + ": " + value + "\r\n";
    return head + "Connection: close\r\n\r\n";
}

std::optional<WebResponse> WebRoutes::refuse(const WebRequestHead& head) const {
    // A host name this server answers to (a page from another site that renames itself to a
    // loopback address gets no further), no other site's origin, and the token.
    std::string host(head[http::field::host]);
    if (isLoopbackHost(options_.host) && !isLoopbackHost(hostOfHostHeader(host)))
        return error(403, "this server answers only to loopback addresses");
    auto origin = head.find(http::field::origin);
    if (origin != head.end() && origin->value() != "http://" + host)
        return error(403, "requests from another origin are refused");
    auto url = targetOf(head);
    if (!url) return error(400, "the request's target is not a path");
    // The token in the query wins, even an empty one; the header is looked at only when the query
    // has no such key. Links can carry only the query form.
    auto param = url->params().find("token");
    std::string token = param != url->params().end() ? std::string((*param).value)
                                                     : std::string(head["X-Quen-Token"]);
    if (!sameToken(token, options_.token))
        return error(403, "this address needs the token that quen serve printed");

    // Routes are judged after the token, so a caller without it gets 403 for known and unknown
    // paths alike.
    Route route = routeOf(*url);
    if (route.kind == Route::None) return error(404, "no such page");
    http::verb wanted = route.kind == Route::Input ? http::verb::post : http::verb::get;
    if (head.method() != wanted) {
        WebResponse res = error(
            405, std::string("this address takes only ") + std::string(http::to_string(wanted)));
        // HTTP asks that a 405 name the methods the address does take.
        res.set(http::field::allow, http::to_string(wanted));
        return res;
    }
    // None means the request may go on, and also that its target parses and has a route, which
    // answer relies on.
    return std::nullopt;
}

bool WebRoutes::isEventStream(const WebRequestHead& head) {
    auto url = targetOf(head);
    return url && routeOf(*url).kind == Route::Events;
}

WebResponse WebRoutes::answer(const WebRequest& request) const {
    // Dereferenced without a test: the request must have passed refuse.
    Route route = routeOf(*targetOf(request));
    std::string body;
    const char* type = nullptr;
    switch (route.kind) {
        case Route::Page: {
            if (!readServable(options_.webDir, "index.html", false, body, type))
                return error(500, "the page is missing from " + options_.webDir.string());
            // The page's links carry the token, as every request must.
            static constexpr std::string_view kSlot = "{{token}}";
            // Each search goes on from the place just filled, so the text before it is not read
            // again. With the token "xy", "a{{token}}b" becomes "axyb".
            for (auto at = body.find(kSlot); at != std::string::npos; at = body.find(kSlot, at))
                body.replace(at, kSlot.size(), options_.token);
            return respond(200, std::move(body), type);
        }
        case Route::Static:
            if (!readServable(options_.webDir, route.name, false, body, type))
                return error(404, "no such file");
            return respond(200, std::move(body), type);
        case Route::Picture:
            if (!readServable(options_.picturesDir, route.name, true, body, type))
                return error(404, "no such picture");
            return respond(200, std::move(body), type);
        case Route::Forms:
            return respond(200, formListJson(listForms(options_.formsDir)), "application/json");
        case Route::Input: {
            Input in;
            // Malformed input becomes a 400 in the parser's own words, before anything reaches the
            // queue. Other exceptions pass on to the caller.
            try {
                in = parseWebInput(request.body());
            } catch (const WebInputError& e) {
                return error(400, e.what());
            }
            if (!input_.push(std::move(in))) return error(503, "the server is stopping");
            WebResponse res = respond(204, {}, "application/json");
            // A 204 has no body, so the type that respond sets would describe nothing.
            res.erase(http::field::content_type);
            return res;
        }
        // The stream is told apart by isEventStream and run elsewhere; one that comes here all the
        // same gets the 404 below.
        case Route::Events:
        case Route::None:
            break;
    }
    return error(404, "no such page");
}

}  // namespace quen
