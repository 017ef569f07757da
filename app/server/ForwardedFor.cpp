/*
 * Finds the client's address from the hops in a request's headers. Header values are split at
 * commas into elements, a Forwarded element is reduced to its for= node, and the nodes are
 * gathered in header order, then parsed from the last one back until one is not trusted. Parsing
 * happens only in that walk, so a malformed hop to the left of the client is never looked at.
 */
#include "app/server/ForwardedFor.h"

#include <boost/beast/core/string.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "app/server/TrustedProxies.h"

namespace quen {

namespace {

namespace ip = boost::asio::ip;
namespace http = boost::beast::http;

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// A node as a hop names it: an address, a bracketed IPv6 one, either with a port after it.
std::optional<ip::address> nodeAddress(std::string_view node) {
    boost::system::error_code ec;
    if (node.starts_with('[')) {
        const std::size_t close = node.find(']');
        if (close == std::string_view::npos) return std::nullopt;
        std::string_view after = node.substr(close + 1);
        if (!after.empty() && !after.starts_with(':')) return std::nullopt;
        auto address = ip::make_address_v6(std::string(node.substr(1, close - 1)), ec);
        if (ec) return std::nullopt;
        return ip::address(address);
    }
    // The whole node is tried first, so a bare IPv6 address is not cut at a colon.
    auto address = ip::make_address(std::string(node), ec);
    if (!ec) return address;
    // An IPv4 address with its port.
    const std::size_t colon = node.find(':');
    // A single colon can set off a port; with more of them the node is no IPv4 address.
    if (colon == std::string_view::npos || node.find(':', colon + 1) != std::string_view::npos)
        return std::nullopt;
    auto v4 = ip::make_address_v4(std::string(node.substr(0, colon)), ec);
    if (ec) return std::nullopt;
    return ip::address(v4);
}

// Splits a header's value at the commas that stand outside quotes.
std::vector<std::string_view> elements(std::string_view value) {
    // The views point into the header's value and last no longer than it. The value a, "b,c", d
    // gives three elements: a, "b,c" and d.
    std::vector<std::string_view> out;
    bool quoted = false;
    std::size_t start = 0;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '\\' && quoted) {
            // Steps over the escaped character, so \" does not end the quoted text.
            ++i;
        } else if (value[i] == '"') {
            quoted = !quoted;
        } else if (value[i] == ',' && !quoted) {
            out.push_back(trimmed(value.substr(start, i - start)));
            start = i + 1;
        }
    }
    // What follows the last comma is an element even when empty, so an empty value gives one hop,
    // which has no address.
    out.push_back(trimmed(value.substr(start)));
    return out;
}

// The for= node of one Forwarded element, unquoted; "" when it has none.
std::string forNode(std::string_view element) {
    bool quoted = false;
    std::size_t start = 0;
    // Goes one step past the end, so the last pair is handled though no semicolon follows it.
    for (std::size_t i = 0; i <= element.size(); ++i) {
        if (i < element.size() && element[i] == '"') quoted = !quoted;
        if (i < element.size() && (quoted || element[i] != ';')) continue;
        std::string_view pair = trimmed(element.substr(start, i - start));
        start = i + 1;
        const std::size_t equals = pair.find('=');
        if (equals == std::string_view::npos ||
            !boost::beast::iequals(trimmed(pair.substr(0, equals)), "for"))
            continue;
        std::string_view value = trimmed(pair.substr(equals + 1));
        if (value.size() < 2 || value.front() != '"' || value.back() != '"')
            return std::string(value);
        std::string node;
        for (std::size_t j = 1; j + 1 < value.size(); ++j) {
            // A backslash drops out and the character after it is kept, so "a\:b" becomes a:b; one
            // just before the closing quote stands for itself.
            if (value[j] == '\\' && j + 2 < value.size()) ++j;
            node += value[j];
        }
        return node;
    }
    return {};
}

}  // namespace

std::optional<ip::address> forwardedClient(const WebRequestHead& head,
                                           const TrustedProxies& trusted) {
    std::vector<std::string> hops;
    // An element without for= still adds an empty hop, which ends the walk below with no address
    // if it is reached, and keeps X-Forwarded-For from being read.
    for (auto [at, end] = head.equal_range(http::field::forwarded); at != end; ++at)
        for (std::string_view element : elements(at->value())) hops.push_back(forNode(element));
    if (hops.empty())
        for (auto [at, end] = head.equal_range("X-Forwarded-For"); at != end; ++at)
            for (std::string_view element : elements(at->value())) hops.emplace_back(element);
    std::optional<ip::address> farthest;
    for (auto hop = hops.rbegin(); hop != hops.rend(); ++hop) {
        auto address = nodeAddress(*hop);
        if (!address) return std::nullopt;
        if (!trusted.trusts(*address)) return unmapped(*address);
        // With the hops x, p, q, where p and q are trusted, this holds q, then p, and then x is
        // returned above.
        farthest = unmapped(*address);
    }
    return farthest;
}

}  // namespace quen
