/*
 * Stateless checks on text that comes from the web or the command line, along with the making of
 * random tokens. Most work character by character against a list of what is allowed and refuse the
 * rest, so an unforeseen character fails. judgeListen builds on isLoopbackHost and urlHost to
 * decide whether the server may listen at an address and with what message.
 */
#include "app/sessions/WebGuard.h"

#include <cctype>
#include <cstdint>
#include <random>

namespace quen {

std::string makeToken() {
    std::random_device device;
    static constexpr char kHex[] = "0123456789abcdef";
    std::string token;
    // Four words of 32 bits make 128 bits, written as 32 hex digits. The low four bits go first,
    // so 0x1234abcd becomes dcba4321; for random bits the order is of no account.
    for (int word = 0; word < 4; ++word) {
        std::uint32_t bits = device();
        for (int nibble = 0; nibble < 8; ++nibble, bits >>= 4) token += kHex[bits & 0xf];
    }
    return token;
}

bool sameToken(std::string_view given, std::string_view token) {
    if (given.size() != token.size()) return false;
    unsigned char diff = 0;
    // Goes through the whole text even after a difference, so that the time taken does not tell
    // how many leading characters were right.
    for (std::size_t i = 0; i < token.size(); ++i)
        diff |= static_cast<unsigned char>(given[i] ^ token[i]);
    return diff == 0;
}

bool isPlainFileName(std::string_view name) {
    // Refusing a leading dot rules out "." and ".." as well as hidden files; a slash fails in the
    // loop below, so the name cannot lead to another directory.
    if (name.empty() || name.size() > 255 || name.front() == '.') return false;
    for (char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-' && c != '.')
            return false;
    return true;
}

bool isLoopbackHost(std::string_view host) {
    // Strips the brackets, so that [::1] is judged as ::1.
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    if (host == "localhost" || host == "::1") return true;
    // 127.a.b.c in dotted decimal.
    if (!host.starts_with("127.")) return false;
    int parts = 0, digits = 0, value = 0;
    for (char c : host) {
        if (c == '.') {
            if (digits == 0) return false;
            ++parts;
            digits = value = 0;
        } else if (std::isdigit(static_cast<unsigned char>(c))) {
            value = value * 10 + (c - '0');
            if (++digits > 3 || value > 255) return false;
        } else {
            return false;
        }
    }
    return parts == 3 && digits > 0;
}

namespace {

// Letters, digits and '-' in labels of at most 63 between single dots, as names are
// written; a dotted address is such a name too.
bool isHostName(std::string_view name) {
    if (name.empty() || name.size() > 253) return false;
    // Counts the characters since the last dot. At 0 a dot would close an empty label, so a..b and
    // .a are refused, and the final check refuses a name ending in a dot.
    std::size_t label = 0;
    for (char c : name) {
        if (c == '.') {
            if (label == 0) return false;
            label = 0;
        } else if (std::isalnum(static_cast<unsigned char>(c)) || c == '-') {
            if (++label > 63) return false;
        } else {
            return false;
        }
    }
    return label > 0;
}

// What may stand between the brackets of an IPv6 address: hex digits, colons, and the dots
// of an IPv4 address at its end.
bool isBracketedAddress(std::string_view inside) {
    if (inside.size() < 2 || inside.size() > 45 || inside.find(':') == std::string_view::npos)
        return false;
    for (char c : inside)
        if (!std::isxdigit(static_cast<unsigned char>(c)) && c != ':' && c != '.') return false;
    return true;
}

}  // namespace

std::optional<HostAndPort> parseHostHeader(std::string_view header) {
    // The header is split into host and rest: example.com:8080 gives example.com and :8080,
    // [::1]:80 gives [::1] and :80. An IPv6 address without brackets is cut at its first colon, so
    // ::1 leaves an empty host and is refused.
    std::string_view host = header, rest;
    if (header.starts_with('[')) {
        auto close = header.find(']');
        if (close == std::string_view::npos || !isBracketedAddress(header.substr(1, close - 1)))
            return std::nullopt;
        host = header.substr(0, close + 1);
        rest = header.substr(close + 1);
    } else if (auto colon = header.find(':'); colon != std::string_view::npos) {
        host = header.substr(0, colon);
        rest = header.substr(colon);
    }
    if (!header.starts_with('[') && !isHostName(host)) return std::nullopt;
    if (rest.empty()) return HostAndPort{host, std::nullopt};
    std::string_view digits = rest.substr(1);
    // Text after the bracket must begin with a colon, and a colon must have a port after it. Five
    // digits at most keep the sum below at 99999 or less, so it cannot overflow before the range
    // check.
    if (rest.front() != ':' || digits.empty() || digits.size() > 5) return std::nullopt;
    int port = 0;
    for (char c : digits) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
        port = port * 10 + (c - '0');
    }
    if (port > 65535) return std::nullopt;
    return HostAndPort{host, port};
}

ListenVerdict judgeListen(std::string_view host, bool users, bool tls, bool insecure) {
    // Past this line the address is not loopback and users, TLS or both are lacking, so missing
    // and risk each have something to say.
    if (isLoopbackHost(host) || (users && tls)) return {};
    const std::string missing = !users && !tls ? "no --users and no TLS"
                                : !users       ? "no --users"
                                               : "no TLS";
    const std::string at = urlHost(host);
    if (!insecure)
        return {true, at +
                          " can be reached from other machines, so listening there needs --users "
                          "FILE and TLS (--tls-cert FILE --tls-key FILE), and here there is " +
                          missing + "; pass --insecure to listen there all the same"};
    std::string risk;
    if (!users) risk = "whoever has the printed address gets a desktop";
    if (!tls)
        risk += std::string(risk.empty() ? "" : ", and ") +
                "the token, the session cookie and all that is shown cross the network unencrypted";
    return {false, "warning: listening on " + at + " with " + missing + " (--insecure): " + risk};
}

std::string urlHost(std::string_view host) {
    // A colon means an IPv6 address, which needs brackets in a URL to keep its colons apart from
    // the port's: ::1 becomes [::1], and one already in brackets stays as it is.
    if (host.find(':') != std::string_view::npos && !host.starts_with('['))
        return "[" + std::string(host) + "]";
    return std::string(host);
}

}  // namespace quen
