#pragma once
// What changed from one snapshot of a desktop to the next, as the page applies it to the one
// it holds (web/model.js). Objects and forms are matched by their id; whatever differs goes
// whole. As JSON text:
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
// A form whose objects do not each have an id of their own goes whole. The desktop finds the
// change by its objects' change marks; snapshotChange finds it by comparing two snapshots'
// texts, never parsed.
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "host/desktop/Snapshot.h"

namespace quen {

struct SnapshotFormChange {
    std::string id;
    std::optional<SnapshotForm> whole;  // the form new, or sent whole
    std::vector<SnapshotEntry> set;
    std::vector<std::string> gone;
    std::vector<SnapshotObject> objects;  // new or changed, in drawing order
    std::vector<std::string> removed;
    std::optional<std::vector<std::string>> order;  // every object's id, when that changed
    // The form sent whole.
    static SnapshotFormChange of(const SnapshotForm& form) {
        SnapshotFormChange change;
        change.id = form.id;
        change.whole = form;
        return change;
    }
    bool empty() const {
        return !whole && set.empty() && gone.empty() && objects.empty() && removed.empty() &&
               !order;
    }
};

struct SnapshotChange {
    std::uint64_t version = 0;
    std::uint64_t base = 0;  // the version it applies to
    std::vector<SnapshotEntry> set;
    std::vector<std::string> gone;
    std::vector<SnapshotFormChange> forms;  // only those that changed
    std::optional<std::vector<std::string>> formOrder;
    bool empty() const { return set.empty() && gone.empty() && forms.empty() && !formOrder; }
    // As the page reads it.
    std::string text() const;
};

// The change from `before` to `after` by comparing their texts, with the version of `after`
// and the base of `before`. None when the forms cannot be matched (two share an id): then only
// a whole snapshot tells.
std::optional<SnapshotChange> snapshotChange(const Snapshot& before, const Snapshot& after);
// The same for one form's entries and objects; its form goes whole when two of its objects
// share an id.
SnapshotFormChange formChange(const SnapshotForm& before, const SnapshotForm& after);
// The entries of `after` that differ from those of `before` go to `set`, those that `after`
// lacks to `gone`.
void entriesChange(const std::vector<SnapshotEntry>& before,
                   const std::vector<SnapshotEntry>& after, std::vector<SnapshotEntry>& set,
                   std::vector<std::string>& gone);
// Whether two of the objects share an id, so that a change cannot name them apart.
bool sharedIds(const std::vector<SnapshotObject>& objects);

// A whole snapshot kept up to date by the changes to it, as the page keeps the one it holds.
class HeldSnapshot {
  public:
    const Snapshot& whole() const { return whole_; }
    void reset(Snapshot whole);
    void apply(const SnapshotChange& change);

  private:
    // Indexes a form's objects by their id, after they moved.
    void reindex(std::size_t form);
    Snapshot whole_;
    // For each form, where each of its objects stands among them.
    std::vector<std::unordered_map<std::string, std::size_t>> objectsAt_;
};

}  // namespace quen
