/*
 * Tells a database address from a folder by its prefix and shortens one for display, working on a
 * copy: first the user part, then the parameters.
 */
#include "host/tables/DatabaseAddress.h"

namespace quen {

bool isDatabaseAddress(std::string_view target) {
    return target.starts_with("postgresql://") || target.starts_with("postgres://");
}

std::string shownAddress(std::string_view address) {
    std::string out(address);
    // user:password@host
    auto scheme = out.find("://");
    if (scheme != std::string::npos) {
        auto authority = scheme + 3;
        auto end = out.find_first_of("/?", authority);
        auto at = out.rfind('@', end == std::string::npos ? std::string::npos : end);
        if (at != std::string::npos && at >= authority) {
            auto colon = out.find(':', authority);
            // "ann:pw@db" becomes "ann@db": the colon goes, the "@" stays.
            if (colon != std::string::npos && colon < at) out.erase(colon, at - colon);
        }
    }
    // ?password=... or &password=...
    for (std::size_t at = 0; (at = out.find("password=", at)) != std::string::npos;) {
        // Only a whole parameter name counts, not the tail of a longer one.
        if (at > 0 && out[at - 1] != '?' && out[at - 1] != '&') {
            at += 9;
            continue;
        }
        auto end = out.find('&', at);
        out.replace(at + 9, end == std::string::npos ? std::string::npos : end - at - 9, "...");
        // Steps over "password=" (9) and "..." (3), so the search goes on behind the replacement.
        at += 12;
    }
    return out;
}

}  // namespace quen
