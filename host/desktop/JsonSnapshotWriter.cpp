/*
 * Builds each object's JSON by appending to one string, with a stack of flags that tells each
 * nesting level whether a comma is due. Every value goes through member, which writes the comma,
 * name and colon and hands back the string for the value. A finished object moves into the
 * caller's vector, so begin and end calls must pair up, and members may be written only between
 * them.
 */
#include "host/desktop/JsonSnapshotWriter.h"

#include <algorithm>
#include <cassert>

#include "host/desktop/JsonText.h"

namespace quen {

void JsonSnapshotWriter::beginObject() {
    assert(empty_.empty());
    open_.id.clear();
    open_.json.assign(1, '{');
    empty_.push_back(true);
}

void JsonSnapshotWriter::endObject() {
    assert(empty_.size() == 1);
    open_.json.push_back('}');
    empty_.clear();
    objects_.push_back(std::move(open_));
    open_ = {};
}

void JsonSnapshotWriter::beginRecord(std::string_view name) {
    // member runs before the push, so it reads and clears the flag of the enclosing record, not
    // that of the new one.
    member(name).push_back('{');
    empty_.push_back(true);
}

void JsonSnapshotWriter::endRecord() {
    assert(empty_.size() > 1);
    open_.json.push_back('}');
    empty_.pop_back();
}

std::string& JsonSnapshotWriter::member(std::string_view name) {
    assert(!empty_.empty());
    std::string& out = open_.json;
    if (!empty_.back()) out.push_back(',');
    empty_.back() = false;
    // Field names are the objects' own words, which need no escaping.
    assert(std::all_of(name.begin(), name.end(),
                       [](char c) { return c > 0x20 && c < 0x7f && c != '"' && c != '\\'; }));
    out.push_back('"');
    out.append(name);
    out.append("\":");
    return out;
}

void JsonSnapshotWriter::text(std::string_view name, std::string_view value) {
    appendJsonString(member(name), value);
    // Only an id at the object's own level counts; inside a nested record the stack is deeper and
    // open_.id stays as it was.
    if (empty_.size() == 1 && name == "id") open_.id = value;
}

void JsonSnapshotWriter::integer(std::string_view name, std::int64_t value) {
    member(name).append(std::to_string(value));
}

void JsonSnapshotWriter::flag(std::string_view name, bool value) {
    member(name).append(value ? "true" : "false");
}

void JsonSnapshotWriter::none(std::string_view name) {
    member(name).append("null");
}

void JsonSnapshotWriter::texts(std::string_view name, std::span<const std::string> values) {
    appendJsonStrings(member(name), values);
}

void JsonSnapshotWriter::integers(std::string_view name, std::initializer_list<int> values) {
    std::string& out = member(name);
    out.push_back('[');
    bool first = true;
    for (int v : values) {
        if (!std::exchange(first, false)) out.push_back(',');
        out.append(std::to_string(v));
    }
    out.push_back(']');
}

}  // namespace quen
