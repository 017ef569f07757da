#pragma once
// What changed between two snapshots of a desktop, as the page applies it to the one it holds
// (web/model.js). Objects and forms are matched by their id; whatever differs goes whole:
//   {"status": ..., "focus": ...}       each top-level entry that changed, as it is now
//   "gone": ["menu"]                    top-level entries that are no more
//   "formOrder": ["f1", "f3"]           the forms bottom to top, when that changed
//   "forms": [{"id": "f1", "form": {...}}                   a form that is new, whole
//             {"id": "f3", "set": {"title": ...},            a form's own entries that changed
//              "gone": ["designChanged"],                    and those that are no more,
//              "objects": [{...}],                           objects new or changed, whole,
//              "removed": ["o7"],                            objects that are no more,
//              "order": ["o1", "o2"]}]                       objects in drawing order, when
//                                                            that changed
// A form whose objects do not each have an id of their own goes whole. Both are compared
// and written as the JSON texts the snapshots hold, never parsed.
#include <optional>
#include <string>

#include "host/desktop/Snapshot.h"

namespace quen {

// The change from `before` to `after` as JSON text, with the "version" of `after` and the
// "base" of `before`. None when the forms cannot be matched (two share an id): then only a
// whole snapshot tells.
std::optional<std::string> snapshotDiff(const Snapshot& before, const Snapshot& after);

}  // namespace quen
