/*
 * Joins the stored JSON texts of entries, objects and forms into one document by plain appending.
 * Stored values go in verbatim, so each must already be valid JSON; only names and ids are
 * escaped.
 */
#include "host/desktop/Snapshot.h"

#include "host/desktop/JsonText.h"

namespace quen {

// The comma before the first entry is the caller's: entries a and b with values 1 and 2 give
// "a":1,"b":2.
void writeEntries(std::string& out, const std::vector<SnapshotEntry>& entries) {
    bool first = true;
    for (const SnapshotEntry& e : entries) {
        if (!std::exchange(first, false)) out.push_back(',');
        appendJsonString(out, e.name);
        out.push_back(':');
        out.append(e.json);
    }
}

void SnapshotForm::write(std::string& out) const {
    out.append("{\"id\":");
    appendJsonString(out, id);
    if (!entries.empty()) out.push_back(',');
    writeEntries(out, entries);
    out.append(",\"objects\":[");
    bool first = true;
    for (const SnapshotObject& o : objects) {
        if (!std::exchange(first, false)) out.push_back(',');
        out.append(o.json);
    }
    out.append("]}");
}

std::string Snapshot::text() const {
    std::string out = "{\"version\":" + std::to_string(version);
    if (!entries.empty()) out.push_back(',');
    writeEntries(out, entries);
    out.append(",\"forms\":[");
    bool first = true;
    for (const SnapshotForm& f : forms) {
        if (!std::exchange(first, false)) out.push_back(',');
        f.write(out);
    }
    out.append("]}");
    return out;
}

nlohmann::json Snapshot::json() const {
    // Throws a parse error if a stored text is not valid JSON.
    return nlohmann::json::parse(text());
}

}  // namespace quen
