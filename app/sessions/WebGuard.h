#pragma once
// What the web server lets in: the per-run token, its own origin, plain file names.
#include <optional>
#include <string>
#include <string_view>

namespace quen {

// 128 random bits in hex.
std::string makeToken();
// Compares in time independent of where the texts differ.
bool sameToken(std::string_view given, std::string_view token);
// A name of a file directly in a folder: letters, digits, '_', '-', '.', not starting with '.'.
bool isPlainFileName(std::string_view name);
// 127.0.0.0/8, ::1 and localhost, with or without brackets.
bool isLoopbackHost(std::string_view host);
// A Host header value taken apart: a name, a dotted address or a bracketed IPv6 address
// ("127.0.0.1:8080", "[::1]:8080"), and the port when one follows. Nothing for a value that
// is more than a host and a port, such as "127.0.0.1:80@evil.example".
struct HostAndPort {
    std::string_view host;  // IPv6 addresses keep their brackets
    std::optional<int> port;
};
std::optional<HostAndPort> parseHostHeader(std::string_view header);
// The host as it stands in a URL: IPv6 addresses in brackets.
std::string urlHost(std::string_view host);

// What quen serve must say before it listens on host. A loopback address needs nothing;
// beyond it the server needs named people (users) and TLS both, unless the operator chose to
// go without them (insecure). A refusal, or with insecure a warning, names what is missing;
// otherwise the message is empty.
struct ListenVerdict {
    bool refused = false;
    std::string message;
};
ListenVerdict judgeListen(std::string_view host, bool users, bool tls, bool insecure);

}  // namespace quen
