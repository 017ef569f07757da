#pragma once
// Snapshots are written as JSON text straight into their buffers. A text that is not UTF-8
// reaches the page with a replacement character for each broken sequence.
#include <string>
#include <string_view>
#include <utility>

namespace quen {

// Appends `text` as a JSON string, quotes included.
void appendJsonString(std::string& out, std::string_view text);

// Appends the texts, any range of what converts to a string_view, as a JSON array.
template <class Texts>
void appendJsonStrings(std::string& out, const Texts& texts) {
    out.push_back('[');
    bool first = true;
    for (std::string_view text : texts) {
        if (!std::exchange(first, false)) out.push_back(',');
        appendJsonString(out, text);
    }
    out.push_back(']');
}

}  // namespace quen
