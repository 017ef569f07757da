#pragma once
// Texts quoted for messages and the transcript.
#include <string>
#include <string_view>

namespace quen {

inline std::string inQuotes(std::string_view s) {
    return "\"" + std::string(s) + "\"";
}

}  // namespace quen
