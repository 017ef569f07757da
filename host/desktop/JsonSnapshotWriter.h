#pragma once
// Writes what objects describe straight as the JSON text of the page's object list, one
// text per object.
#include <string>
#include <vector>

#include "host/desktop/Snapshot.h"
#include "host/objects/SnapshotWriter.h"

namespace quen {

class JsonSnapshotWriter final : public SnapshotWriter {
  public:
    explicit JsonSnapshotWriter(std::vector<SnapshotObject>& objects) : objects_(objects) {}

    void beginObject() override;
    void endObject() override;
    void beginRecord(std::string_view name) override;
    void endRecord() override;
    void text(std::string_view name, std::string_view value) override;
    void integer(std::string_view name, std::int64_t value) override;
    void flag(std::string_view name, bool value) override;
    void none(std::string_view name) override;
    void texts(std::string_view name, std::span<const std::string> values) override;
    void integers(std::string_view name, std::initializer_list<int> values) override;

  private:
    // Starts a member of the open record: its comma, name and colon.
    std::string& member(std::string_view name);

    std::vector<SnapshotObject>& objects_;
    SnapshotObject open_;  // the object being written
    // For each open record, the object's own first: whether it has no member yet.
    std::vector<bool> empty_;
};

}  // namespace quen
