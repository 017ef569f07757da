#pragma once
// quen serve's metrics in the Prometheus text format (version 0.0.4): the sessions open, the
// inputs taken and the latency from an input's arrival to the snapshot after it as a
// histogram, the SQL statements run, refused record locks, store failures, failures nothing
// caught and failed logins.
#include <cstddef>
#include <string>
#include <string_view>

namespace quen {

class ServerCounts;

inline constexpr const char* kMetricsType = "text/plain; version=0.0.4; charset=utf-8";

std::string metricsText(const ServerCounts& counts, std::size_t sessionsOpen, bool draining);

// Whether the given secret is the one, compared in a time that tells nothing of either,
// their lengths included.
bool sameSecret(std::string_view given, std::string_view secret);

}  // namespace quen
