/*
 * Compares two snapshots and writes the difference straight into JSON text, without building a
 * change record first. snapshotDiff handles the top-level entries and matches the forms by id;
 * diffForm appends what changed within one form, and both use diffEntries for the named entries.
 * Parts that may turn out empty are gathered in strings of their own or cut off again, so that a
 * member appears only when it has something to tell.
 */
#include "host/desktop/SnapshotDiff.h"

#include <string_view>
#include <unordered_map>
#include <vector>

#include "host/desktop/JsonText.h"

namespace quen {

namespace {

// Items by their id; false when two share one.
template <class Item>
bool indexById(const std::vector<Item>& items,
               std::unordered_map<std::string_view, const Item*>& index) {
    // The index holds views and pointers into items, which must stay unaltered while it is used.
    index.reserve(items.size());
    for (const Item& item : items)
        if (!index.emplace(item.id, &item).second) return false;
    return true;
}

// Writes the items' ids as a JSON array.
template <class Item>
void writeIds(std::string& out, const std::vector<Item>& items) {
    // Views are enough here, as the ids are written out before the function returns.
    std::vector<std::string_view> ids;
    ids.reserve(items.size());
    for (const Item& item : items) ids.push_back(item.id);
    appendJsonStrings(out, ids);
}

template <class Item>
bool sameIds(const std::vector<Item>& a, const std::vector<Item>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].id != b[i].id) return false;
    return true;
}

// Writes `,"key":` before the first member of a record opened by the caller.
struct Members {
    std::string& out;
    // False when the record already holds a member, as at both uses below, so that even the first
    // key gets its comma.
    bool first;
    std::string& next(std::string_view key) {
        if (!std::exchange(first, false)) out.push_back(',');
        appendJsonString(out, key);
        out.push_back(':');
        return out;
    }
};

// The entries of `after` that differ from `before`'s, as members; those `before` had and
// `after` lacks are named in `gone`. Entries are few: they are matched by looking.
void diffEntries(const std::vector<SnapshotEntry>& before, const std::vector<SnapshotEntry>& after,
                 std::string& changed, std::vector<std::string_view>& gone) {
    auto find = [](const std::vector<SnapshotEntry>& in, std::string_view name) {
        for (const SnapshotEntry& e : in)
            if (e.name == name) return &e;
        return static_cast<const SnapshotEntry*>(nullptr);
    };
    for (const SnapshotEntry& e : after) {
        const SnapshotEntry* was = find(before, e.name);
        if (was && was->json == e.json) continue;
        // The text itself tells whether an entry came before; it gets no leading comma or braces,
        // so the caller can place it in "set" or directly in the top-level record.
        if (!changed.empty()) changed.push_back(',');
        appendJsonString(changed, e.name);
        changed.push_back(':');
        changed.append(e.json);
    }
    for (const SnapshotEntry& e : before)
        if (!find(after, e.name)) gone.push_back(e.name);
}

// A form's change, written after `{"id":...`; false when nothing changed.
bool diffForm(const SnapshotForm& before, const SnapshotForm& after, std::string& out) {
    std::unordered_map<std::string_view, const SnapshotObject*> was, now;
    // Objects sharing an id cannot be matched, so the whole form is written and counts as changed
    // without a comparison.
    if (!indexById(before.objects, was) || !indexById(after.objects, now)) {
        out.append(",\"form\":");
        after.write(out);
        return true;
    }
    Members m{out, false};
    std::string set;
    std::vector<std::string_view> gone;
    diffEntries(before.entries, after.entries, set, gone);
    bool changed = false;
    if (!set.empty()) {
        m.next("set").append("{").append(set).push_back('}');
        changed = true;
    }
    if (!gone.empty()) {
        appendJsonStrings(m.next("gone"), gone);
        changed = true;
    }
    bool any = false;
    for (const SnapshotObject& o : after.objects) {
        auto it = was.find(o.id);
        if (it != was.end() && it->second->json == o.json) continue;
        // The bracket is opened by the first object that differs, so a form with none gets no
        // empty "objects" list.
        if (!any)
            m.next("objects").push_back('[');
        else
            out.push_back(',');
        out.append(o.json);
        any = true;
    }
    if (any) out.push_back(']');
    std::vector<std::string_view> removed;
    for (const SnapshotObject& o : before.objects)
        if (!now.contains(o.id)) removed.push_back(o.id);
    if (!removed.empty()) appendJsonStrings(m.next("removed"), removed);
    // Also true when objects were added or removed. If o1, o2 merely became o2, o1, "order" is the
    // only member written.
    const bool reordered = !sameIds(before.objects, after.objects);
    if (reordered) writeIds(m.next("order"), after.objects);
    return changed || any || !removed.empty() || reordered;
}

}  // namespace

std::optional<std::string> snapshotDiff(const Snapshot& before, const Snapshot& after) {
    std::unordered_map<std::string_view, const SnapshotForm*> was, now;
    // Forms sharing an id cannot be told apart, so there is no difference to give and the caller
    // needs the whole snapshot.
    if (!indexById(before.forms, was) || !indexById(after.forms, now)) return std::nullopt;
    std::string out = "{\"version\":" + std::to_string(after.version) +
                      ",\"base\":" + std::to_string(before.version);
    std::string changed;
    std::vector<std::string_view> gone;
    diffEntries(before.entries, after.entries, changed, gone);
    // The entries already have commas between them; only the one after "base" is lacking.
    if (!changed.empty()) out.append(",").append(changed);
    Members m{out, false};
    if (!gone.empty()) appendJsonStrings(m.next("gone"), gone);

    std::string forms;
    for (const SnapshotForm& form : after.forms) {
        // Taken before the comma, so that cutting back to it removes all that was begun for an
        // unchanged form. After f1, an unchanged f2 has added a comma and its id, and both go; if
        // f1 itself was unchanged, the text is empty again and f2 starts without a comma.
        const std::size_t mark = forms.size();
        if (!forms.empty()) forms.push_back(',');
        forms.append("{\"id\":");
        appendJsonString(forms, form.id);
        auto it = was.find(form.id);
        if (it == was.end()) {
            forms.append(",\"form\":");
            form.write(forms);
        } else if (!diffForm(*it->second, form, forms)) {
            forms.resize(mark);
            continue;
        }
        forms.push_back('}');
    }
    if (!forms.empty()) m.next("forms").append("[").append(forms).push_back(']');
    // This is also how a closed form is told: it has no record in "forms" and is merely absent
    // from the new order.
    if (!sameIds(before.forms, after.forms)) writeIds(m.next("formOrder"), after.forms);
    out.push_back('}');
    return out;
}

}  // namespace quen
