/*
 * Builds the page of metrics as one string and compares secrets. The text grows by appending: a
 * family's HELP and TYPE lines go in first, then its samples, so the order of the calls is the
 * order of the page. The figures come from the counts passed in, from the two arguments beside
 * them and from the statement counter of the stores. Nothing is kept between calls.
 */
#include "app/server/Metrics.h"

#include <openssl/crypto.h>
#include <openssl/sha.h>

#include <cstdio>

#include "app/sessions/ServerCounts.h"
#include "host/tables/StoreCounters.h"

namespace quen {

namespace {

// Has to run before the family's samples. The help goes in as it stands, so it must hold no line
// break.
void family(std::string& out, const char* name, const char* type, const char* help) {
    out += std::string("# HELP ") + name + " " + help + "\n# TYPE " + name + " " + type + "\n";
}

// The name may carry labels in braces, as the histogram's buckets do.
void sample(std::string& out, const std::string& name, double value) {
    char text[64];
    // 17 significant digits give a double back exactly, and whole numbers print without a point: 3
    // becomes "3". The longest result, about 24 characters, fits the buffer.
    std::snprintf(text, sizeof text, "%.17g", value);
    out += name + " " + text + "\n";
}

// For a family of one unlabelled sample. Counts above 2^53 are rounded by the cast to double.
void counter(std::string& out, const char* name, const char* help, std::uint64_t value) {
    family(out, name, "counter", help);
    sample(out, name, static_cast<double>(value));
}

}  // namespace

std::string metricsText(const ServerCounts& counts, std::size_t sessionsOpen, bool draining) {
    std::string out;
    family(out, "quen_sessions_open", "gauge", "Browser sessions open now.");
    sample(out, "quen_sessions_open", static_cast<double>(sessionsOpen));
    family(out, "quen_draining", "gauge", "1 while the server drains its sessions for a stop.");
    sample(out, "quen_draining", draining ? 1 : 0);
    counter(out, "quen_inputs_total", "Inputs the desktops took from the pages.", counts.inputs());
    // Taken once, so that the buckets, the sum and the count below come from the same reading.
    const ServerCounts::Latency latency = counts.latency();
    const char* name = "quen_input_latency_seconds";
    family(out, name, "histogram",
           "From an input's arrival to the snapshot published after it was handled.");
    // The format wants each bucket to include the ones below it, while the counts hold them apart:
    // 3, 2 and 1 are written as 3, 5 and 6.
    std::uint64_t cumulative = 0;
    for (std::size_t i = 0; i < latency.buckets.size(); ++i) {
        cumulative += latency.buckets[i];
        char bound[32];
        // The bound becomes a label's text, and %g drops trailing zeros, so 0.25 stays "0.25".
        // There must be a bound for each bucket, as one index reads both.
        std::snprintf(bound, sizeof bound, "%g", ServerCounts::kLatencyBounds[i]);
        sample(out, std::string(name) + "_bucket{le=\"" + bound + "\"}",
               static_cast<double>(cumulative));
    }
    // The format requires this last bucket, and it must equal the _count sample, hence the same
    // value.
    sample(out, std::string(name) + "_bucket{le=\"+Inf\"}", static_cast<double>(latency.count));
    sample(out, std::string(name) + "_sum", latency.sumSeconds);
    sample(out, std::string(name) + "_count", static_cast<double>(latency.count));
    counter(out, "quen_sql_statements_total", "SQL statements run through every store.",
            sql::statementCount());
    counter(out, "quen_record_locks_refused_total",
            "Edits refused because another desktop held the record's lock.", counts.locksRefused());
    counter(out, "quen_store_failures_total",
            "Failures of the stores that keep the tables (unreachable, full, read-only).",
            counts.storeFailures());
    counter(out, "quen_method_failures_total", "Failures that no method caught.",
            counts.failures());
    counter(out, "quen_logins_failed_total", "Logins refused for a wrong name or password.",
            counts.loginsFailed());
    return out;
}

bool sameSecret(std::string_view given, std::string_view secret) {
    // Hashing gives both sides 32 bytes whatever their lengths, as CRYPTO_memcmp needs; it also
    // does not stop at the first byte that differs.
    unsigned char a[SHA256_DIGEST_LENGTH], b[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(given.data()), given.size(), a);
    SHA256(reinterpret_cast<const unsigned char*>(secret.data()), secret.size(), b);
    return CRYPTO_memcmp(a, b, sizeof a) == 0;
}

}  // namespace quen
