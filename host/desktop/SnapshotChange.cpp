/*
 * Finds what differs between two snapshots, writes that difference as JSON text, and applies it to
 * a held snapshot. snapshotChange matches forms by id and hands each pair to formChange, which
 * matches objects the same way; entriesChange serves both levels. HeldSnapshot goes the other way:
 * reset takes a whole snapshot, and apply then works in the changes, keeping objectsAt_ parallel
 * to the forms so that objects are found without a search. Changes must be applied in the order
 * they were made, each to the snapshot it was made from.
 */
#include "host/desktop/SnapshotChange.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "host/desktop/JsonText.h"

namespace quen {

namespace {

// Items by their id; false when two share one.
template <class Item>
bool indexById(const std::vector<Item>& items,
               std::unordered_map<std::string_view, const Item*>& index) {
    // The keys are views of the items' own ids and the values point at the items, so the vector
    // must outlive the index and not be altered while it is used.
    index.reserve(items.size());
    for (const Item& item : items)
        if (!index.emplace(item.id, &item).second) return false;
    return true;
}

template <class Item>
std::vector<std::string> idsOf(const std::vector<Item>& items) {
    // Copies the ids, so that a change stays usable after the snapshots it was made from are gone.
    std::vector<std::string> ids;
    ids.reserve(items.size());
    for (const Item& item : items) ids.push_back(item.id);
    return ids;
}

template <class Item>
bool sameIds(const std::vector<Item>& a, const std::vector<Item>& b) {
    // With both ends given, lists of different length compare unequal; the order counts too, so
    // o1, o2 differs from o2, o1.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const Item& x, const Item& y) { return x.id == y.id; });
}

}  // namespace

// Entries are few: they are matched by looking.
void entriesChange(const std::vector<SnapshotEntry>& before,
                   const std::vector<SnapshotEntry>& after, std::vector<SnapshotEntry>& set,
                   std::vector<std::string>& gone) {
    auto find = [](const std::vector<SnapshotEntry>& in, std::string_view name) {
        for (const SnapshotEntry& e : in)
            if (e.name == name) return &e;
        return static_cast<const SnapshotEntry*>(nullptr);
    };
    for (const SnapshotEntry& e : after) {
        const SnapshotEntry* was = find(before, e.name);
        // Texts are compared, not values: the same JSON written with other spacing or member order
        // counts as changed.
        if (!was || was->json != e.json) set.push_back(e);
    }
    for (const SnapshotEntry& e : before)
        if (!find(after, e.name)) gone.push_back(e.name);
}

bool sharedIds(const std::vector<SnapshotObject>& objects) {
    std::unordered_map<std::string_view, const SnapshotObject*> index;
    return !indexById(objects, index);
}

namespace {

// Sets an entry by its name, or adds it.
void setEntry(std::vector<SnapshotEntry>& entries, const SnapshotEntry& entry) {
    for (SnapshotEntry& e : entries)
        if (e.name == entry.name) {
            e.json = entry.json;
            return;
        }
    // A new entry goes to the end, whatever its place in the snapshot the change came from.
    entries.push_back(entry);
}

void removeEntries(std::vector<SnapshotEntry>& entries, const std::vector<std::string>& gone) {
    std::erase_if(entries, [&](const SnapshotEntry& e) {
        return std::find(gone.begin(), gone.end(), e.name) != gone.end();
    });
}

// Writes `,"key":` after what the record holds already.
std::string& member(std::string& out, std::string_view key) {
    out.push_back(',');
    appendJsonString(out, key);
    out.push_back(':');
    return out;
}

void writeEntriesAsRecord(std::string& out, const std::vector<SnapshotEntry>& entries) {
    out.push_back('{');
    writeEntries(out, entries);
    out.push_back('}');
}

void writeFormChange(std::string& out, const SnapshotFormChange& f) {
    out.append("{\"id\":");
    appendJsonString(out, f.id);
    // A whole form carries its entries and objects itself, so the lists of single changes are not
    // written beside it.
    if (f.whole) {
        f.whole->write(member(out, "form"));
    } else {
        if (!f.set.empty()) writeEntriesAsRecord(member(out, "set"), f.set);
        if (!f.gone.empty()) appendJsonStrings(member(out, "gone"), f.gone);
        if (!f.objects.empty()) {
            member(out, "objects").push_back('[');
            bool first = true;
            for (const SnapshotObject& o : f.objects) {
                // exchange gives the old value and leaves false, so the comma is left out before
                // the first object alone.
                if (!std::exchange(first, false)) out.push_back(',');
                out.append(o.json);
            }
            out.push_back(']');
        }
        if (!f.removed.empty()) appendJsonStrings(member(out, "removed"), f.removed);
        if (f.order) appendJsonStrings(member(out, "order"), *f.order);
    }
    out.push_back('}');
}

}  // namespace

std::string SnapshotChange::text() const {
    // The record opens with two members, which is why member() can put a comma before each later
    // one.
    std::string out =
        "{\"version\":" + std::to_string(version) + ",\"base\":" + std::to_string(base);
    // Changed entries stand directly in the top-level record, beside "gone" and "forms"; a form's
    // own are wrapped in "set" instead.
    for (const SnapshotEntry& e : set) member(out, e.name).append(e.json);
    if (!gone.empty()) appendJsonStrings(member(out, "gone"), gone);
    if (!forms.empty()) {
        member(out, "forms").push_back('[');
        bool first = true;
        for (const SnapshotFormChange& f : forms) {
            if (!std::exchange(first, false)) out.push_back(',');
            writeFormChange(out, f);
        }
        out.push_back(']');
    }
    if (formOrder) appendJsonStrings(member(out, "formOrder"), *formOrder);
    out.push_back('}');
    return out;
}

SnapshotFormChange formChange(const SnapshotForm& before, const SnapshotForm& after) {
    SnapshotFormChange change;
    change.id = after.id;
    std::unordered_map<std::string_view, const SnapshotObject*> was, now;
    // With a shared id there is no telling which object became which, so the form goes whole, even
    // if nothing in it changed.
    if (!indexById(before.objects, was) || !indexById(after.objects, now)) {
        change.whole = after;
        return change;
    }
    entriesChange(before.entries, after.entries, change.set, change.gone);
    // For example, from o1, o2 to o2, o3 with o2's text unchanged: o3 goes to objects, o1 to
    // removed, and the order becomes o2, o3.
    for (const SnapshotObject& o : after.objects) {
        auto it = was.find(o.id);
        if (it == was.end() || it->second->json != o.json) change.objects.push_back(o);
    }
    for (const SnapshotObject& o : before.objects)
        if (!now.contains(o.id)) change.removed.push_back(o.id);
    // Any object added or removed also makes the ids differ, so order comes with it; a changed
    // text alone sends no order.
    if (!sameIds(before.objects, after.objects)) change.order = idsOf(after.objects);
    return change;
}

std::optional<SnapshotChange> snapshotChange(const Snapshot& before, const Snapshot& after) {
    std::unordered_map<std::string_view, const SnapshotForm*> was, now;
    if (!indexById(before.forms, was) || !indexById(after.forms, now)) return std::nullopt;
    SnapshotChange change;
    change.version = after.version;
    change.base = before.version;
    entriesChange(before.entries, after.entries, change.set, change.gone);
    for (const SnapshotForm& form : after.forms) {
        auto it = was.find(form.id);
        // A form that is gone gets no record of its own: it shows only by its absence from
        // formOrder, which is set below because the ids differ.
        if (it == was.end()) {
            change.forms.push_back(SnapshotFormChange::of(form));
            continue;
        }
        SnapshotFormChange f = formChange(*it->second, form);
        if (!f.empty()) change.forms.push_back(std::move(f));
    }
    if (!sameIds(before.forms, after.forms)) change.formOrder = idsOf(after.forms);
    return change;
}

void HeldSnapshot::reset(Snapshot whole) {
    whole_ = std::move(whole);
    // One empty index for each form must exist before reindex, which fills the slot it is given.
    objectsAt_.assign(whole_.forms.size(), {});
    for (std::size_t i = 0; i < whole_.forms.size(); ++i) reindex(i);
}

void HeldSnapshot::reindex(std::size_t form) {
    auto& at = objectsAt_[form];
    const auto& objects = whole_.forms[form].objects;
    at.clear();
    at.reserve(objects.size());
    for (std::size_t i = 0; i < objects.size(); ++i) at.emplace(objects[i].id, i);
}

void HeldSnapshot::apply(const SnapshotChange& change) {
    whole_.version = change.version;
    // An entry is matched by name and its text replaced where it stands, so the entries keep their
    // order.
    for (const SnapshotEntry& e : change.set) setEntry(whole_.entries, e);
    removeEntries(whole_.entries, change.gone);
    for (const SnapshotFormChange& fc : change.forms) {
        auto found = std::find_if(whole_.forms.begin(), whole_.forms.end(),
                                  [&](const SnapshotForm& f) { return f.id == fc.id; });
        // For a form not found this is the count of forms, which is the very place the push_back
        // below gives it; both vectors grow together, so reindex(i) fits either case.
        const auto i = static_cast<std::size_t>(found - whole_.forms.begin());
        if (fc.whole) {
            if (found == whole_.forms.end()) {
                whole_.forms.push_back(*fc.whole);
                objectsAt_.emplace_back();
            } else {
                *found = *fc.whole;
            }
            reindex(i);
            continue;
        }
        // A change is made from the snapshot held here: a form it does not find cannot be.
        if (found == whole_.forms.end()) continue;
        SnapshotForm& form = *found;
        for (const SnapshotEntry& e : fc.set) setEntry(form.entries, e);
        removeEntries(form.entries, fc.gone);
        auto& at = objectsAt_[i];
        // Objects already held get their new text in place, before any are moved, so the
        // rebuilding below carries the new text along. Those not held wait here until the order
        // tells where they go.
        std::unordered_map<std::string_view, const SnapshotObject*> added;
        for (const SnapshotObject& o : fc.objects) {
            auto it = at.find(o.id);
            if (it != at.end())
                form.objects[it->second].json = o.json;
            else
                added.emplace(o.id, &o);
        }
        // If only texts changed, no object has moved and the index still holds.
        if (!fc.order && fc.removed.empty() && added.empty()) continue;
        std::vector<SnapshotObject> objects;
        // The order alone decides what stays: holding o1, o2, o3 with the order o3, o1, o4 and o4
        // added, o3 and o1 are moved over, o4 is copied from the change, and o2 falls away without
        // removed being read.
        if (fc.order) {
            objects.reserve(fc.order->size());
            for (const std::string& id : *fc.order) {
                if (auto it = at.find(id); it != at.end())
                    objects.push_back(std::move(form.objects[it->second]));
                else if (auto a = added.find(id); a != added.end())
                    objects.push_back(*a->second);
            }
        } else {
            const std::unordered_set<std::string_view> removed(fc.removed.begin(),
                                                               fc.removed.end());
            for (SnapshotObject& o : form.objects)
                if (!removed.contains(o.id)) objects.push_back(std::move(o));
        }
        form.objects = std::move(objects);
        // The positions in the index are those from before the rebuilding, so it is made again
        // before another change looks into it.
        reindex(i);
    }
    // Comes after the loop above, so that new forms, appended there, can be put in their place.
    // Forms the order does not name are dropped: holding f1, f2, f3, the order f1, f3 removes f2.
    // Each index moves with its form, which spares a reindex.
    if (change.formOrder) {
        std::vector<SnapshotForm> forms;
        std::vector<std::unordered_map<std::string, std::size_t>> at;
        for (const std::string& id : *change.formOrder)
            for (std::size_t i = 0; i < whole_.forms.size(); ++i)
                if (whole_.forms[i].id == id) {
                    forms.push_back(std::move(whole_.forms[i]));
                    at.push_back(std::move(objectsAt_[i]));
                    break;
                }
        whole_.forms = std::move(forms);
        objectsAt_ = std::move(at);
    }
}

}  // namespace quen
