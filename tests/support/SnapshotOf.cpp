/*
 * Splits a JSON document into a Snapshot: top-level values other than the version become entries
 * holding their JSON text, while each element of "forms" becomes a form with its own entries and
 * objects.
 */
#include "tests/support/SnapshotOf.h"

namespace quen {

namespace {

using nlohmann::json;

std::string text(const json& value) {
    return value.dump();
}

// A missing id, or one that is not a string, such as 7, gives an empty string.
std::string idOf(const json& record) {
    auto id = record.find("id");
    return id != record.end() && id->is_string() ? id->get<std::string>() : "";
}

}  // namespace

Snapshot snapshotOf(const json& whole) {
    Snapshot out;
    out.version = whole.value("version", 0u);
    for (auto it = whole.begin(); it != whole.end(); ++it) {
        if (it.key() == "version") continue;
        if (it.key() != "forms") {
            out.entries.push_back({it.key(), text(*it)});
            continue;
        }
        for (const json& form : *it) {
            SnapshotForm& f = out.forms.emplace_back();
            f.id = idOf(form);
            for (auto e = form.begin(); e != form.end(); ++e)
                if (e.key() != "id" && e.key() != "objects")
                    f.entries.push_back({e.key(), text(*e)});
            // An object keeps its id inside its text too; a form without objects adds none.
            for (const json& o : form.value("objects", json::array()))
                f.objects.push_back({idOf(o), text(o)});
        }
    }
    return out;
}

}  // namespace quen
