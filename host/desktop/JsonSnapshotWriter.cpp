#include "host/desktop/JsonSnapshotWriter.h"

#include <cassert>

namespace quen {

void JsonSnapshotWriter::beginObject() {
    assert(open_.empty());
    open_.emplace_back(nlohmann::json::object());
}

void JsonSnapshotWriter::endObject() {
    assert(open_.size() == 1);
    objects_.push_back(std::move(open_.back()));
    open_.clear();
}

void JsonSnapshotWriter::beginRecord(std::string_view name) {
    assert(!open_.empty());
    open_.emplace_back(nlohmann::json::object());
    names_.emplace_back(name);
}

void JsonSnapshotWriter::endRecord() {
    assert(open_.size() > 1);
    nlohmann::json record = std::move(open_.back());
    open_.pop_back();
    open_.back()[names_.back()] = std::move(record);
    names_.pop_back();
}

nlohmann::json& JsonSnapshotWriter::field(std::string_view name) {
    assert(!open_.empty());
    return open_.back()[std::string(name)];
}

void JsonSnapshotWriter::text(std::string_view name, std::string_view value) {
    field(name) = std::string(value);
}

void JsonSnapshotWriter::integer(std::string_view name, std::int64_t value) {
    field(name) = value;
}

void JsonSnapshotWriter::flag(std::string_view name, bool value) {
    field(name) = value;
}

void JsonSnapshotWriter::none(std::string_view name) {
    field(name) = nullptr;
}

void JsonSnapshotWriter::texts(std::string_view name, const std::vector<std::string>& values) {
    field(name) = values;
}

void JsonSnapshotWriter::integers(std::string_view name, std::initializer_list<int> values) {
    nlohmann::json& out = field(name);
    out = nlohmann::json::array();
    for (int v : values) out.push_back(v);
}

}  // namespace quen
