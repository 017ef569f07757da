#pragma once
// The published design schema (docs/design.schema.json, installed beside the page) held
// against a design: every value it refuses, by JSON pointer, with a message in the design's
// own terms, built from the schema's titles and rules rather than the validator's wording.
#include <filesystem>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

namespace quen {

struct SchemaFault {
    std::string pointer;  // of the value at fault; of the key for an unknown key
    std::string message;
};

class DesignSchema {
  public:
    // Reads the schema; fails naming the file when it is missing, unreadable, not JSON,
    // nested deeper than kMaxJsonDepth or not a draft-07 schema.
    explicit DesignSchema(const std::filesystem::path& file);
    ~DesignSchema();
    DesignSchema(const DesignSchema&) = delete;
    DesignSchema& operator=(const DesignSchema&) = delete;

    const std::filesystem::path& file() const { return file_; }

    // Every fault of the design, one for each value; none when the schema takes it.
    std::vector<SchemaFault> check(const nlohmann::json& design) const;

  private:
    struct Rules;
    std::filesystem::path file_;
    std::unique_ptr<Rules> rules_;
};

}  // namespace quen
