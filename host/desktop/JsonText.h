#pragma once
// Snapshots are written as JSON text straight into their buffers. A text that is not UTF-8
// reaches the page with a replacement character for each broken sequence.
#include <string>
#include <string_view>

namespace quen {

// Appends `text` as a JSON string, quotes included.
void appendJsonString(std::string& out, std::string_view text);

}  // namespace quen
