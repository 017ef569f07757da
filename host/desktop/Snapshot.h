#pragma once
// What a person sees, as the JSON the page draws: the desktop's snapshot and what its sink
// receives. Only code that reads or writes snapshots includes this.
#include <nlohmann/json.hpp>

namespace quen {

struct Snapshot {
    nlohmann::json json;
};

}  // namespace quen
