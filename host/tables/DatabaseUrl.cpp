/*
 * Reads PostgreSQL URLs into the keyword and value pairs of a libpq connection string and keeps
 * the password apart from them. parse() first makes the redacted form, which its refusals show,
 * then takes the text from left to right: scheme, user information, servers, database name,
 * parameters. Parts are split before they are decoded, so an escaped separator stays data. The
 * collected pairs, without the password, are then tried on libpq's own parser, and
 * connectionString() adds the password again. redact() does not depend on parse() and takes
 * malformed text as well.
 */
#include "host/tables/DatabaseUrl.h"

#include <libpq-fe.h>

#include <algorithm>
#include <array>
#include <memory>

#include "host/core/Failure.h"
#include "host/core/Quoted.h"

namespace quen {

namespace {

constexpr std::array<std::string_view, 2> kSchemes = {"postgresql://", "postgres://"};
constexpr std::string_view kHidden = "***";

// Counts the "://" in, so the result is 13 or 11 and what follows starts right there; 0 means
// neither scheme. Letter case matters.
std::size_t schemeLength(std::string_view text) {
    for (std::string_view scheme : kSchemes)
        if (text.starts_with(scheme)) return scheme.size();
    return 0;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool isNumber(std::string_view text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// Undoes percent escapes; none when one is malformed or stands for NUL, which no libpq
// value can hold.
std::optional<std::string> decode(std::string_view part) {
    std::string out;
    out.reserve(part.size());
    for (std::size_t i = 0; i < part.size(); ++i) {
        if (part[i] != '%') {
            out += part[i];
            continue;
        }
        // The bounds test covers both digits, and the low one is read only after a good high one,
        // so a text ending in "%4" is refused without reading past its end. "%40" gives 4 * 16 + 0
        // = 64, an "@".
        int high = i + 2 < part.size() ? hexDigit(part[i + 1]) : -1;
        int low = high >= 0 ? hexDigit(part[i + 2]) : -1;
        if (low < 0 || (high == 0 && low == 0)) return std::nullopt;
        out += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return out;
}

// Where the user name and password end: the last "@" after the scheme, so that an "@" the
// password holds unescaped still falls inside what is hidden (and redact() hides what
// parse() takes for the password).
std::size_t userInfoEnd(std::string_view rest) {
    return rest.rfind('@');
}

// A value as libpq's connection strings quote it.
std::string quoted(std::string_view value) {
    // The quotes keep spaces and empty values intact; inside them a quote or backslash needs a
    // backslash before it, so it's becomes 'it\'s'.
    std::string out = "'";
    for (char c : value) {
        if (c == '\'' || c == '\\') out += '\\';
        out += c;
    }
    return out + "'";
}

std::string keywordString(const std::vector<std::pair<std::string, std::string>>& parameters) {
    std::string out;
    for (const auto& [keyword, value] : parameters) {
        if (!out.empty()) out += ' ';
        out += keyword + "=" + quoted(value);
    }
    return out;
}

}  // namespace

// Copies the text piece by piece, replacing only what may be a password. It never fails, because
// parse() needs its result to report text that is itself malformed.
std::string DatabaseUrl::redact(std::string_view text) {
    // Whatever the scheme, and after whatever text, as in NAME=postgresql://...
    std::size_t start = text.find("://");
    if (start == std::string_view::npos) return std::string(text);
    start += 3;
    std::string out(text.substr(0, start));
    std::string_view rest = text.substr(start);
    // Hides from the first colon to the last "@": "ann:p@ss@db/x" becomes "ann:***@db/x". Without
    // a colon the user name is copied whole.
    if (std::size_t at = userInfoEnd(rest); at != std::string_view::npos) {
        std::string_view userInfo = rest.substr(0, at);
        std::size_t colon = userInfo.find(':');
        out += userInfo.substr(0, colon);
        if (colon != std::string_view::npos) out += ":" + std::string(kHidden);
        out += '@';
        rest = rest.substr(at + 1);
    } else {
        // Without an "@", user:password reads as a host and a port: a port that is no
        // number may be a password whose "@host" was forgotten.
        std::size_t end = std::min(rest.find_first_of("/?"), rest.size());
        std::string_view authority = rest.substr(0, end);
        rest = rest.substr(end);
        for (std::size_t from = 0;;) {
            std::size_t comma = authority.find(',', from);
            std::string_view server = authority.substr(from, comma - from);
            // The colons inside a bracketed IPv6 address separate no port, so such a server is
            // copied as it stands.
            std::size_t colon = server.starts_with('[') ? std::string_view::npos : server.find(':');
            out += server.substr(0, colon);
            // "db:5432" stays readable, while "ann:secret" becomes "ann:***". An empty port is no
            // number either and is shown as ***.
            if (colon != std::string_view::npos)
                out += ":" + (isNumber(server.substr(colon + 1))
                                  ? std::string(server.substr(colon + 1))
                                  : std::string(kHidden));
            if (comma == std::string_view::npos) break;
            out += ',';
            from = comma + 1;
        }
    }
    std::size_t query = rest.find('?');
    out += rest.substr(0, query);
    if (query == std::string_view::npos) return out;
    out += '?';
    std::string_view parameters = rest.substr(query + 1);
    for (std::size_t from = 0;;) {
        std::size_t amp = parameters.find('&', from);
        std::string_view item = parameters.substr(from, amp - from);
        std::size_t eq = item.find('=');
        std::string_view key = item.substr(0, eq);
        // The key is compared decoded, as parse() does it, so "%70assword=" is hidden too. A key
        // with a bad escape is compared as written.
        if (eq != std::string_view::npos && decode(key).value_or(std::string(key)) == "password")
            out += std::string(key) + "=" + std::string(kHidden);
        else
            out += item;
        if (amp == std::string_view::npos) return out;
        out += '&';
        from = amp + 1;
    }
}

bool DatabaseUrl::names(std::string_view text) {
    return schemeLength(text) > 0;
}

DatabaseUrl DatabaseUrl::parse(std::string_view text) {
    DatabaseUrl url;
    // Must come first: refuse() puts this form into its messages, and the steps below can all
    // refuse.
    url.redacted_ = redact(text);
    auto refuse = [&](const std::string& why) {
        fail("the database URL " + url.redacted_ + " " + why);
    };
    // refuse() throws, so the value is dereferenced only when decoding gave one.
    auto decoded = [&](std::string_view part, const std::string& what) {
        std::optional<std::string> value = decode(part);
        if (!value) refuse("has a bad percent escape in its " + what);
        return *value;
    };
    // Checks across all sources of a keyword: a host before the path and a "host=" parameter
    // together are refused instead of one silently winning. The password does not pass through
    // here and has its own check below.
    auto add = [&](std::string keyword, std::string value) {
        bool repeated = std::any_of(url.parameters_.begin(), url.parameters_.end(),
                                    [&](const auto& p) { return p.first == keyword; });
        if (repeated) refuse("gives " + keyword + " twice");
        url.parameters_.emplace_back(std::move(keyword), std::move(value));
    };

    std::size_t start = schemeLength(text);
    if (start == 0) refuse("does not start with postgresql:// or postgres://");
    std::string_view rest = text.substr(start);

    // Uses the same split as redact(), so what is read as the password here is also what was
    // hidden there.
    if (std::size_t at = userInfoEnd(rest); at != std::string_view::npos) {
        std::string_view userInfo = rest.substr(0, at);
        // A "/" or "?" this early means that the last "@" may belong to the path or a parameter,
        // as in "db/x?user=a@b". Where the user information ends is then unclear, so the URL is
        // refused.
        if (userInfo.find_first_of("/?") != std::string_view::npos)
            refuse(
                "has a \"/\" or \"?\" before its last \"@\": write an \"@\", \"/\" or \"?\" "
                "inside the user name, the password or a parameter as %40, %2F or %3F");
        std::size_t colon = userInfo.find(':');
        std::string user = decoded(userInfo.substr(0, colon), "user name");
        // A colon with nothing behind it still sets a password, an empty one, and
        // hasInlinePassword() is then true.
        if (colon != std::string_view::npos)
            url.password_ = decoded(userInfo.substr(colon + 1), "password");
        if (!user.empty()) add("user", std::move(user));
        rest = rest.substr(at + 1);
    }

    // The servers: host[:port] or [IPv6 address][:port], separated by commas.
    std::size_t authorityEnd = std::min(rest.find_first_of("/?"), rest.size());
    std::string_view authority = rest.substr(0, authorityEnd);
    rest = rest.substr(authorityEnd);
    std::vector<std::string> hosts;
    std::vector<std::string> ports;
    bool anyHost = false;
    bool anyPort = false;
    // Running up to and including size() gives a trailing comma its empty last server: "a," yields
    // "a" and "". An empty authority yields no server at all, which leaves host and port to libpq.
    for (std::size_t from = 0; !authority.empty() && from <= authority.size();) {
        std::size_t comma = std::min(authority.find(',', from), authority.size());
        std::string_view server = authority.substr(from, comma - from);
        from = comma + 1;
        std::string_view host = server;
        std::string_view port;
        bool hasPort = false;
        if (server.starts_with('[')) {
            std::size_t close = server.find(']');
            if (close == std::string_view::npos) refuse("has a \"[\" without its \"]\"");
            host = server.substr(1, close - 1);
            std::string_view after = server.substr(close + 1);
            // Only a port may follow the bracket: "[::1]:5432" gives the host "::1" and the port
            // "5432".
            if (!after.empty() && !after.starts_with(':'))
                refuse("has " + inQuotes(std::string(after)) + " after an address in brackets");
            hasPort = !after.empty();
            port = hasPort ? after.substr(1) : after;
            if (host.empty()) refuse("has an empty address in brackets");
        } else if (std::size_t colon = server.find(':'); colon != std::string_view::npos) {
            host = server.substr(0, colon);
            port = server.substr(colon + 1);
            hasPort = true;
        }
        std::string name = decoded(host, "host");
        // Hosts are joined with commas below, so an escaped comma (%2C) would turn one host into
        // two and shift the ports against the hosts.
        if (name.find(',') != std::string::npos) refuse("has a host with a comma in it");
        if (hasPort && !isNumber(port)) refuse("has a port that is not a number from 1 to 65535");
        // The length test comes before std::stoi and keeps it from overflowing: five digits give
        // at most 99999.
        if (hasPort && (port.size() > 5 || std::stoi(std::string(port)) < 1 ||
                        std::stoi(std::string(port)) > 65535))
            refuse("has the port " + std::string(port) + ", not one from 1 to 65535");
        anyHost = anyHost || !name.empty();
        anyPort = anyPort || hasPort;
        // Both lists grow by one for each server, even by an empty text, so that positions match:
        // "a,b:5433" gives the hosts "a,b" and the ports ",5433".
        hosts.push_back(std::move(name));
        ports.emplace_back(port);
    }
    auto joined = [](const std::vector<std::string>& parts) {
        std::string out;
        for (std::size_t i = 0; i < parts.size(); ++i) out += (i ? "," : "") + parts[i];
        return out;
    };
    // When no server names a host, or none a port, the keyword is left out altogether and libpq's
    // default applies.
    if (anyHost) add("host", joined(hosts));
    if (anyPort) add("port", joined(ports));

    std::size_t query = std::min(rest.find('?'), rest.size());
    if (rest.starts_with('/')) {
        // For "/sales?x=1" the "?" is at 6, so the 5 characters after the slash are taken. A bare
        // "/" names no database and adds nothing.
        std::string database = decoded(rest.substr(1, query - 1), "database name");
        if (!database.empty()) add("dbname", std::move(database));
    }
    if (query < rest.size()) {
        std::string_view parameters = rest.substr(query + 1);
        // As with the servers, the bound lets a trailing "&" produce an empty item, which is
        // refused; so is a "?" with nothing after it.
        for (std::size_t from = 0; from <= parameters.size();) {
            std::size_t amp = std::min(parameters.find('&', from), parameters.size());
            std::string_view item = parameters.substr(from, amp - from);
            from = amp + 1;
            std::size_t eq = item.find('=');
            if (item.empty()) refuse("has an empty parameter (an \"&\" too many)");
            if (eq == std::string_view::npos || eq == 0)
                refuse("has the parameter " + inQuotes(std::string(item)) +
                       ", which is not keyword=value");
            // Decoded before the comparison, so an escaped spelling of "password" cannot end up
            // among the ordinary parameters.
            std::string keyword = decoded(item.substr(0, eq), "parameter names");
            if (keyword == "password") {
                // Also catches a password given both before the "@" and as a parameter.
                if (url.password_) refuse("gives the password twice");
                url.password_ = decoded(item.substr(eq + 1), "password");
            } else {
                std::string value = decoded(item.substr(eq + 1), "parameter " + keyword);
                add(std::move(keyword), std::move(value));
            }
        }
    }

    // libpq's own parser knows its keywords, and this version's.
    char* error = nullptr;
    // The password is not in the string tried here, so libpq's error text cannot repeat it. The
    // parsed options serve only as a check; the pointer frees them.
    std::unique_ptr<PQconninfoOption, void (*)(PQconninfoOption*)> options(
        PQconninfoParse(keywordString(url.parameters_).c_str(), &error), PQconninfoFree);
    if (!options) {
        // libpq may leave error null, when it runs out of memory for instance. The text is copied
        // before the buffer is freed, and its line ends are dropped so that the message stays on
        // one line.
        std::string why = error ? error : "cannot be read by libpq";
        PQfreemem(error);
        while (!why.empty() && why.back() == '\n') why.pop_back();
        refuse("is refused by libpq: " + why);
    }
    return url;
}

// The result holds the password in plain form, so it is for libpq and not for messages.
std::string DatabaseUrl::connectionString() const {
    std::string out = keywordString(parameters_);
    if (password_) out += (out.empty() ? "" : " ") + std::string("password=") + quoted(*password_);
    return out;
}

// Keywords are matched exactly. None means that the URL did not give the keyword, whatever default
// libpq has for it.
std::optional<std::string> DatabaseUrl::parameter(std::string_view keyword) const {
    for (const auto& [k, v] : parameters_)
        if (k == keyword) return v;
    return std::nullopt;
}

}  // namespace quen
