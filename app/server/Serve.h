#pragma once
// quen serve: serves a module to browsers, each session on a desktop of its own, until
// SIGINT, or SIGTERM and the drain after it.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/server/TrustedProxies.h"
#include "host/core/Forward.h"
#include "host/tables/AliasTarget.h"

namespace quen {

struct ServeOptions {
    std::string module;  // empty: the demonstration form
    std::string host = "127.0.0.1";
    int port = 0;  // 0: a free port
    std::vector<std::pair<std::string, AliasTarget>> aliases;
    // 0: derived from the descriptors and memory of the machine (ServeCapacity.h).
    std::size_t maxSessions = 0;
    std::size_t maxConnections = 0;
    std::int64_t idleMinutes = 60;  // a session without input that long is ended
    // Beyond loopback, listen without --users or TLS; a warning says what that exposes.
    bool insecure = false;
    std::string usersFile;  // the people who log in; none: the token admits
    // The tokened address may design the forms (quen design, quen serve --design); with
    // usersFile, the people it marks as designers may, with or without it.
    bool design = false;
    // A designer whose page has been gone this long (closed, or its connection lost) gives
    // the designs they hold back for others; their work is kept for them.
    std::int64_t designGraceSeconds = 30;
    // HTTPS with this certificate chain and private key (PEM files), given both or neither.
    std::string tlsCertificate;
    std::string tlsKey;
    // The load balancers and proxies whose word on the client's address counts.
    TrustedProxies trustedProxies;
    // Keep this many days of the records' history in the tables of these places, dropping
    // older rows at the start and daily; 0 keeps it all.
    int historyDays = 0;
    std::vector<AliasTarget> historyPlaces;
    // /metrics on the server's port for this bearer token, and on a loopback port of its own
    // (0: a free one; -1: none).
    std::string metricsToken;
    int metricsPort = -1;
    // On SIGTERM, how long the people with an edit open may post or cancel it; 0: no drain.
    int drainSeconds = 30;
    // "text", "json", or "" for text on a terminal and JSON lines elsewhere.
    std::string logFormat;
};

// setupDesktop registers the modules and aliases of each desktop before the options' own
// aliases apply; it runs on the desktop's thread.
// Returns the exit status.
int runServe(const ServeOptions& options, const std::function<void(Desktop&)>& setupDesktop);

}  // namespace quen
