#pragma once
// What a person sees, as the JSON the page draws: the desktop's snapshot and what its sink
// receives. It is kept as JSON text in parts, the desktop's own entries, each form's entries
// and each object, so that what changed from one snapshot to the next is found by comparing
// texts and sent as they stand. Only code that reads or writes snapshots includes this.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace quen {

// A named entry and its value as JSON text.
struct SnapshotEntry {
    std::string name;
    std::string json;
    bool operator==(const SnapshotEntry&) const = default;
};

// An object as the JSON text of its record, and the id it has there.
struct SnapshotObject {
    std::string id;
    std::string json;
    bool operator==(const SnapshotObject&) const = default;
};

struct SnapshotForm {
    std::string id;
    std::vector<SnapshotEntry> entries;  // all but the id and the objects
    std::vector<SnapshotObject> objects;
    bool operator==(const SnapshotForm&) const = default;
    // The form as one JSON record, its "id" and "objects" among its entries.
    void write(std::string& out) const;
};

struct Snapshot {
    std::vector<SnapshotEntry> entries;  // the desktop's own, all but the forms
    std::vector<SnapshotForm> forms;
    std::uint64_t version = 0;

    // Equal when a person sees the same: the version is not compared.
    bool sameAs(const Snapshot& other) const {
        return entries == other.entries && forms == other.forms;
    }
    // The whole as the page reads it, with its "version".
    std::string text() const;
    // The same, parsed, for those that read it by value.
    nlohmann::json json() const;
};

// Appends the entries as members of a JSON record: "name":value, comma-separated.
void writeEntries(std::string& out, const std::vector<SnapshotEntry>& entries);

}  // namespace quen
