#pragma once
// Writes what objects describe as the JSON object list the page draws.
#include <nlohmann/json.hpp>
#include <vector>

#include "host/objects/SnapshotWriter.h"

namespace quen {

class JsonSnapshotWriter final : public SnapshotWriter {
  public:
    explicit JsonSnapshotWriter(nlohmann::json& objects) : objects_(objects) {}

    void beginObject() override;
    void endObject() override;
    void beginRecord(std::string_view name) override;
    void endRecord() override;
    void text(std::string_view name, std::string_view value) override;
    void integer(std::string_view name, std::int64_t value) override;
    void flag(std::string_view name, bool value) override;
    void none(std::string_view name) override;
    void texts(std::string_view name, const std::vector<std::string>& values) override;
    void integers(std::string_view name, std::initializer_list<int> values) override;

  private:
    nlohmann::json& field(std::string_view name);

    nlohmann::json& objects_;           // an array
    std::vector<nlohmann::json> open_;  // the entry being written, then its open records
    std::vector<std::string> names_;    // the names of the open records
};

}  // namespace quen
