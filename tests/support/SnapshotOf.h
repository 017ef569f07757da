#pragma once
// A snapshot made from the JSON document the page would read, for tests that write snapshots
// by hand.
#include <nlohmann/json.hpp>

#include "host/desktop/Snapshot.h"

namespace quen {

Snapshot snapshotOf(const nlohmann::json& whole);

}  // namespace quen
