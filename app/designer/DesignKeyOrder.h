#pragma once
// The order in which a design's keys are written: per kind of object, as the design schema
// lists the kind's properties, so that the schema is the one place the order is kept.
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace quen {

class DesignKeyOrder {
  public:
    // Reads the orders from a draft-07 design schema; fails naming the file when it cannot
    // be read or lacks a definition the designs need.
    static DesignKeyOrder fromFile(const std::filesystem::path& schema);
    explicit DesignKeyOrder(const nlohmann::ordered_json& schema);

    const std::vector<std::string>& form() const { return form_; }
    const std::vector<std::string>& window() const { return window_; }
    const std::vector<std::string>& font() const { return font_; }
    const std::vector<std::string>& page() const { return page_; }
    // The keys of an object of the kind named by its "type" (without regard to case), a field
    // shown as a check box taking its own; a kind the schema does not know takes the page's.
    const std::vector<std::string>& object(std::string_view type, std::string_view display) const;

  private:
    std::vector<std::string> form_, window_, font_, page_;
    std::map<std::string, std::vector<std::string>> kinds_;  // by lower-case kind name
    std::vector<std::string> checkBox_;
};

}  // namespace quen
