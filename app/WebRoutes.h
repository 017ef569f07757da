#pragma once
// What the web server answers: who may come in, the page and its files, the pictures of
// the Quen directory and the input (/input). The snapshot stream (/events) is the
// connection's to run; this only tells it apart.
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>
#include <optional>
#include <string>

namespace quen {

class WebInput;
struct WebServerOptions;

using WebRequestHead = boost::beast::http::request_header<>;
using WebRequest = boost::beast::http::request<boost::beast::http::string_body>;
using WebResponse = boost::beast::http::response<boost::beast::http::string_body>;

class WebRoutes {
  public:
    WebRoutes(const WebServerOptions& options, WebInput& input);

    // The refusal of a request that may not come in, from its head alone, so that such a
    // request costs nothing more: a foreign host or origin, no token, a malformed target, a
    // path or method this server has no answer for.
    std::optional<WebResponse> refuse(const WebRequestHead& head) const;
    static bool isEventStream(const WebRequestHead& head);
    // The answer to a request that came in.
    WebResponse answer(const WebRequest& request) const;

    // {"error": message} with the status, and the headers every answer carries.
    static WebResponse error(unsigned status, const std::string& message);
    // The head of the event stream, which runs until the connection closes.
    static std::string eventStreamHead();

  private:
    const WebServerOptions& options_;
    WebInput& input_;
};

}  // namespace quen
