/*
 * Serves the page, its files, the pictures, the input and the snapshot stream through httplib. The
 * constructor registers the handlers, start binds the socket and runs the listening loop on a
 * thread of its own, and stop ends both. Each request first passes one gate that checks host,
 * origin and token. Handlers run on httplib's threads and meet the rest of the program at the
 * input queue and the snapshot feed, both held by reference, so these must outlive the server.
 */
#include "app/WebServer.h"

#include <chrono>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

#include "app/Http.h"
#include "app/SnapshotFeed.h"
#include "app/WebGuard.h"
#include "app/WebInput.h"
#include "app/WebProtocol.h"

namespace quen {

namespace {

// A stream that has said nothing for this long sends a comment, which also finds out
// whether the page is still there.
constexpr auto kKeepAlive = std::chrono::seconds(10);
// 1,048,576 bytes; httplib turns away a larger request body before a handler sees it.
constexpr std::size_t kMaxInputBytes = 1 << 20;
// How many requests one connection may carry before httplib closes it.
constexpr std::size_t kKeepAliveRequests = 100'000;

// The page draws from its own files only; nothing may frame it.
const httplib::Headers kHeaders{
    {"Cache-Control", "no-store"},
    {"X-Content-Type-Options", "nosniff"},
    {"Referrer-Policy", "no-referrer"},
    {"X-Frame-Options", "DENY"},
    {"Content-Security-Policy",
     "default-src 'self'; img-src 'self' data:; base-uri 'none'; form-action 'none'; "
     "frame-ancestors 'none'"},
};

// Sets only the status and the JSON body; the common headers come from the server's defaults. It
// returns nothing, so that a handler can refuse and leave in one statement.
void refuse(httplib::Response& res, int status, const std::string& message) {
    res.status = status;
    res.set_content(nlohmann::json{{"error", message}}.dump(), "application/json");
}

// An extension outside the table gives nullptr, and so do the text types when picturesOnly is set;
// readServable refuses the file on either. A new kind of file is served only once it has a row
// here.
const char* contentType(const std::filesystem::path& file, bool picturesOnly) {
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
    std::string ext = file.extension().string();
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const auto& [e, type] : kTypes)
        if (ext == e)
            return picturesOnly && std::string_view(type).starts_with("text/") ? nullptr : type;
    return nullptr;
}

// Reads a file that lies directly in dir; false when it does not or may not be served.
bool readServable(const std::filesystem::path& dir, const std::string& name, bool picturesOnly,
                  std::string& body, const char*& type) {
    // Must come before the join with dir, as the name comes from the request.
    if (!isPlainFileName(name)) return false;
    std::filesystem::path file = dir / name;
    type = contentType(file, picturesOnly);
    std::error_code ec;
    // The type is checked first, so a file of an unlisted kind is not even looked up on disk.
    // Errors of the lookup count as "not there" instead of throwing.
    if (!type || !std::filesystem::is_regular_file(file, ec)) return false;
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    std::ostringstream text;
    text << in.rdbuf();
    body = text.str();
    return true;
}

// One server-sent event, closed by an empty line. An id of 0 stands for none and is left out; with
// id 7 the first line is "id: 7", then come the event and data lines. The data must hold no line
// break, since it is written as a single data line.
std::string sseEvent(const char* event, const std::string& data, std::uint64_t id = 0) {
    std::string out;
    if (id) out += "id: " + std::to_string(id) + "\n";
    out += std::string("event: ") + event + "\ndata: " + data + "\n\n";
    return out;
}

// False when the connection no longer takes data; the stream handler passes that on, which ends
// the stream.
bool write(httplib::DataSink& sink, const std::string& text) {
    return sink.write(text.data(), text.size());
}

}  // namespace

WebServer::WebServer(WebServerOptions options, WebInput& input, SnapshotFeed& feed)
    : options_(std::move(options)),
      input_(input),
      feed_(feed),
      server_(std::make_unique<httplib::Server>()) {
    // The handlers are in place before start can bind, so no request meets a server without its
    // gate. They capture this, which is why the object must stay where it is.
    route();
}

// A std::thread destroyed while still joinable ends the program, so the listening thread has to be
// joined here.
WebServer::~WebServer() {
    stop();
}

// The port is known only after start has returned; before that the address would show port 0.
std::string WebServer::address() const {
    return "http://" + urlHost(options_.host) + ":" + std::to_string(port_) +
           "/?token=" + options_.token;
}

void WebServer::start() {
    server_->set_tcp_nodelay(true);  // snapshots are small; do not hold them back
    server_->set_payload_max_length(kMaxInputBytes);
    // The page posts every input on the same few connections; opening new ones costs more
    // than the input itself.
    server_->set_keep_alive_max_count(kKeepAliveRequests);
    server_->set_default_headers(kHeaders);
    // With port 0 the system picks a port and port_ takes the real one. A failed bind leaves port_
    // at -1 on either path, so one test below covers both.
    if (options_.port == 0) {
        port_ = server_->bind_to_any_port(options_.host);
    } else {
        port_ = options_.port;
        if (!server_->bind_to_port(options_.host, options_.port)) port_ = -1;
    }
    if (port_ <= 0)
        throw std::runtime_error("cannot listen on " + urlHost(options_.host) +
                                 (options_.port ? ":" + std::to_string(options_.port) : ""));
    // listen_after_bind blocks until the server stops. ended_ is set once it has returned, so the
    // wait below also finishes when the loop ends before it was ever seen running.
    thread_ = std::thread([this] {
        server_->listen_after_bind();
        ended_ = true;
    });
    // A stop before the loop runs would be missed, so start returns once it runs.
    while (!server_->is_running() && !ended_)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// The feed is closed first because a stream may be sitting in waitNewer on a server thread;
// joining before it wakes would leave stop waiting on it.
void WebServer::stop() {
    feed_.close();
    // Not joinable when start never ran or failed to bind, or when an earlier stop has joined it.
    // Calling stop again is therefore harmless.
    if (thread_.joinable()) {
        server_->stop();
        thread_.join();
    }
}

void WebServer::route() {
    // Worked out once and captured by value, since the handler outlives this call.
    bool loopback = isLoopbackHost(options_.host);
    // Every request: a host name this server answers to (a page from another site that
    // renames itself to a loopback address gets no further), no other site's origin, and
    // the token.
    server_->set_pre_routing_handler(
        [this, loopback](const httplib::Request& req, httplib::Response& res) {
            std::string host = req.get_header_value("Host");
            if (loopback && !isLoopbackHost(hostOfHostHeader(host))) {
                refuse(res, 403, "this server answers only to loopback addresses");
                return httplib::Server::HandlerResponse::Handled;
            }
            // A request without an Origin passes on to the token check; one with it must match the
            // Host header exactly, port included.
            if (req.has_header("Origin") && req.get_header_value("Origin") != "http://" + host) {
                refuse(res, 403, "requests from another origin are refused");
                return httplib::Server::HandlerResponse::Handled;
            }
            // The query's token is preferred, and the header is read only when the query has no
            // such key.
            std::string token = req.has_param("token") ? req.get_param_value("token")
                                                       : req.get_header_value("X-Quen-Token");
            if (!sameToken(token, options_.token)) {
                refuse(res, 403, "this address needs the token that quen serve printed");
                return httplib::Server::HandlerResponse::Handled;
            }
            // Unhandled lets httplib go on to the routes below; Handled would send the response as
            // it stands.
            return httplib::Server::HandlerResponse::Unhandled;
        });

    server_->Get("/", [this](const httplib::Request&, httplib::Response& res) {
        std::string page;
        const char* type = nullptr;
        if (!readServable(options_.webDir, "index.html", false, page, type))
            return refuse(res, 500, "the page is missing from " + options_.webDir.string());
        // The page's links carry the token, as every request must.
        static constexpr std::string_view kSlot = "{{token}}";
        // Goes on from the place just filled, so the slot can stand in the page more than once.
        for (auto at = page.find(kSlot); at != std::string::npos; at = page.find(kSlot, at))
            page.replace(at, kSlot.size(), options_.token);
        res.set_content(page, type);
    });

    // The pattern takes one segment without a slash, and matches[1] is that file name.
    server_->Get(R"(/static/([^/]+))", [this](const httplib::Request& req, httplib::Response& res) {
        std::string body;
        const char* type = nullptr;
        if (!readServable(options_.webDir, req.matches[1], false, body, type))
            return refuse(res, 404, "no such file");
        res.set_content(body, type);
    });

    server_->Get(R"(/pictures/([^/]+))",
                 [this](const httplib::Request& req, httplib::Response& res) {
                     std::string body;
                     const char* type = nullptr;
                     // Here picturesOnly is true, so a script or page lying among the pictures is
                     // not served.
                     if (!readServable(options_.picturesDir, req.matches[1], true, body, type))
                         return refuse(res, 404, "no such picture");
                     res.set_content(body, type);
                 });

    server_->Get("/events", [this](const httplib::Request&, httplib::Response& res) {
        std::uint64_t reader = feed_.attach();
        // httplib calls this provider again and again until it returns false or the sink is done.
        // sent and greeted live in the lambda between calls, which is why it is mutable.
        res.set_chunked_content_provider(
            "text/event-stream", [this, reader, sent = std::uint64_t{0}, greeted = false](
                                     std::size_t, httplib::DataSink& sink) mutable {
                if (!greeted) {
                    greeted = true;
                    // Tells the browser to wait 1000 milliseconds before it reconnects after a
                    // break.
                    if (!write(sink, "retry: 1000\n\n")) return false;
                }
                SnapshotFeed::Frame frame;
                // Blocks this thread for at most kKeepAlive, then reports what ended the wait.
                switch (feed_.waitNewer(reader, sent, kKeepAlive, frame)) {
                    case SnapshotFeed::Wait::Frame:
                        // Remembered so that the next wait asks only for something newer than this
                        // frame.
                        sent = frame.version;
                        return write(sink, sseEvent("snapshot", frame.json, frame.version));
                    case SnapshotFeed::Wait::Idle:
                        // A line that starts with a colon is a comment in the stream; the page's
                        // scripts see no event.
                        return write(sink, ": still here\n\n");
                    case SnapshotFeed::Wait::Superseded:
                        // The page is told why the stream ends before done closes it, so it can
                        // tell this from a broken connection.
                        write(sink, sseEvent("superseded", "{}"));
                        sink.done();
                        return true;
                    case SnapshotFeed::Wait::Closed:
                        write(sink, sseEvent("closed", "{}"));
                        sink.done();
                        return true;
                }
                return false;
            });
    });

    server_->Post("/input", [this](const httplib::Request& req, httplib::Response& res) {
        std::vector<Input> inputs;
        // Parsing comes first, so a malformed body queues nothing.
        try {
            inputs = parseWebInput(req.body);
        } catch (const WebInputError& e) {
            return refuse(res, 400, e.what());
        }
        if (!input_.push(inputs)) return refuse(res, 503, "the server is stopping");
        res.status = 204;
    });

    server_->set_error_handler([](const httplib::Request&, httplib::Response& res) {
        // httplib comes here for error statuses. A refusal already has its body and is kept; one
        // without a body, such as an unknown path, gets the JSON form with its status unchanged.
        if (res.body.empty()) refuse(res, res.status, "no such page");
    });
}

}  // namespace quen
