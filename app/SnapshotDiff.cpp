/*
 * Compares two JSON snapshots level by level and builds the smallest change these levels allow:
 * plain entries by key, forms by id, and within a form its objects by id. The indexes hold
 * pointers into the two inputs, so these must stay unchanged during a call. Where a form's objects
 * cannot be matched, the form goes whole; where the forms cannot be matched, there is no diff at
 * all.
 */
#include "app/SnapshotDiff.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace quen {

namespace {

using nlohmann::json;

using Index = std::unordered_map<std::string, const json*>;

// The entries of a list by their "id", and the ids in order; false when an entry has no
// string id or shares it with another.
bool indexById(const json& list, Index& index, std::vector<std::string>& order) {
    // An empty array passes; a value that is not an array fails. After a failure the index and
    // order may be partly filled and must not be used.
    if (!list.is_array()) return false;
    index.reserve(list.size());
    order.reserve(list.size());
    for (const json& entry : list) {
        if (!entry.is_object()) return false;
        auto id = entry.find("id");
        if (id == entry.end() || !id->is_string()) return false;
        const std::string& name = id->get_ref<const std::string&>();
        // emplace refuses an id already present, which is how a duplicate is found.
        if (!index.emplace(name, &entry).second) return false;
        order.push_back(name);
    }
    return true;
}

// The entries of `after` that differ from `before`'s into `set`, those `before` had and
// `after` lacks into `gone`; `skipped` are compared by the caller.
void diffEntries(const json& before, const json& after, std::initializer_list<const char*> skipped,
                 json& set, json& gone) {
    auto isSkipped = [&](const std::string& key) {
        for (const char* s : skipped)
            if (key == s) return true;
        return false;
    };
    for (auto it = after.begin(); it != after.end(); ++it) {
        if (isSkipped(it.key())) continue;
        auto was = before.find(it.key());
        // A changed value is taken whole, however deep the difference lies. A key that is now null
        // goes into `set`, not into `gone`, because it still exists.
        if (was == before.end() || *was != *it) set[it.key()] = *it;
    }
    for (auto it = before.begin(); it != before.end(); ++it)
        if (!isSkipped(it.key()) && !after.contains(it.key())) gone.push_back(it.key());
}

// A form's change, or null when it did not change.
json diffForm(const json& before, const json& after) {
    // Starts with the id alone, so a size of 1 at the end means that nothing changed.
    json change{{"id", after["id"]}};
    json set = json::object(), gone = json::array();
    diffEntries(before, after, {"objects"}, set, gone);
    if (!set.empty()) change["set"] = std::move(set);
    if (!gone.empty()) change["gone"] = std::move(gone);

    Index was, now;
    std::vector<std::string> wasOrder, nowOrder;
    // Stands in for a missing list. It is a named value so that both arms below are lvalues and
    // the references bind to the snapshot's own array, not to a temporary copy.
    const json empty = json::array();
    const json& objectsBefore = before.contains("objects") ? before["objects"] : empty;
    const json& objectsAfter = after.contains("objects") ? after["objects"] : empty;
    // The entries gathered so far are dropped here, as the whole form already holds them.
    if (!indexById(objectsBefore, was, wasOrder) || !indexById(objectsAfter, now, nowOrder))
        return json{{"id", after["id"]}, {"form", after}};
    json changed = json::array(), removed = json::array();
    for (const json& object : objectsAfter) {
        auto it = was.find(object["id"].get_ref<const std::string&>());
        if (it == was.end() || *it->second != object) changed.push_back(object);
    }
    for (const std::string& id : wasOrder)
        if (!now.contains(id)) removed.push_back(id);
    if (!changed.empty()) change["objects"] = std::move(changed);
    if (!removed.empty()) change["removed"] = std::move(removed);
    // Adding or removing an object also changes the order: o1, o2 becoming o1, o3 sends o3 whole,
    // "o2" as removed and the order o1, o3.
    if (wasOrder != nowOrder) change["order"] = nowOrder;
    return change.size() > 1 ? change : json();
}

}  // namespace

std::optional<json> snapshotDiff(const json& before, const json& after) {
    if (!before.is_object() || !after.is_object()) return std::nullopt;
    json out = json::object(), gone = json::array();
    // Forms are compared one by one below.
    diffEntries(before, after, {"forms", "version"}, out, gone);
    if (!gone.empty()) out["gone"] = std::move(gone);

    Index was, now;
    std::vector<std::string> wasOrder, nowOrder;
    const json empty = json::array();
    const json& formsBefore = before.contains("forms") ? before["forms"] : empty;
    const json& formsAfter = after.contains("forms") ? after["forms"] : empty;
    if (!indexById(formsBefore, was, wasOrder) || !indexById(formsAfter, now, nowOrder))
        return std::nullopt;
    json forms = json::array();
    for (const json& form : formsAfter) {
        auto it = was.find(form["id"].get_ref<const std::string&>());
        if (it == was.end())
            forms.push_back(json{{"id", form["id"]}, {"form", form}});
        else if (json change = diffForm(*it->second, form); !change.is_null())
            forms.push_back(std::move(change));
    }
    if (!forms.empty()) out["forms"] = std::move(forms);
    // A form that is no more has no entry in "forms"; it shows only by its absence here. From f1,
    // f2 to f1, the order is just f1.
    if (wasOrder != nowOrder) out["formOrder"] = nowOrder;
    return out;
}

}  // namespace quen
