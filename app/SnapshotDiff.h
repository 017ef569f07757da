#pragma once
// What changed between two snapshots of a desktop, as the page applies it to the one it holds
// (web/model.js). Objects and forms are matched by their "id"; whatever differs goes whole:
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
// A form whose objects do not each have an id of their own goes whole.
#include <nlohmann/json.hpp>
#include <optional>

namespace quen {

// The change from `before` to `after`: an empty object when they are the same; their
// "version" is left out, since the feed numbers what it sends. None when the two cannot be
// matched (not objects, or forms without an id each of their own): then only a whole
// snapshot tells.
std::optional<nlohmann::json> snapshotDiff(const nlohmann::json& before,
                                           const nlohmann::json& after);

}  // namespace quen
