/*
 * Turns an event into one line, as JSON or as plain text, and writes it to the stream under a
 * mutex, with the message and text values passed through loggable() and its size bound first.
 */
#include "app/sessions/ServerLog.h"

#include <unistd.h>

#include <chrono>
#include <ctime>
#include <nlohmann/json.hpp>
#include <ostream>

#include "host/core/Text.h"

namespace quen {

namespace {

// The time in UTC with milliseconds, as ISO 8601 writes it.
std::string utcNow() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    // Taken from the same clock reading as the seconds, so both parts agree; 7 ms is written as
    // ".007Z".
    const auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() %
        1000;
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[32];
    std::size_t n = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &utc);
    std::snprintf(text + n, sizeof text - n, ".%03dZ", static_cast<int>(millis));
    return text;
}

}  // namespace

ServerLog::Format ServerLog::defaultFormat() {
    return ::isatty(STDERR_FILENO) ? Format::Text : Format::Json;
}

void ServerLog::write(std::string_view event, std::string_view what,
                      const std::vector<Field>& fields) {
    std::string line;
    if (format_ == Format::Json) {
        // The ordered kind keeps insertion order, so time, event and message lead each line.
        nlohmann::ordered_json entry;
        entry["time"] = utcNow();
        entry["event"] = event;
        entry["message"] = loggable(what, kMaxFieldBytes);
        for (const Field& f : fields) {
            // Parsed so that "12" is written as 12, without quotes.
            if (f.number)
                entry[f.name] = nlohmann::json::parse(f.value, nullptr, false);
            else
                entry[f.name] = loggable(f.value, kMaxFieldBytes);
        }
        line = entry.dump();
    } else {
        line = loggable(what, kMaxFieldBytes);
        for (const Field& f : fields)
            line += ", " + f.name + " " + loggable(f.value, kMaxFieldBytes);
    }
    // The line is built before locking; the lock covers only the write, which keeps lines from
    // mixing.
    std::lock_guard lock(mutex_);
    out_ << line << "\n" << std::flush;
}

}  // namespace quen
