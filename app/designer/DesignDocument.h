#pragma once
// A design being edited: the form's own keys and a tree of nodes, one per object, each with
// an id that stays while the document lives, so that edits, undo and the page name objects
// the same way across changes.
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace quen {

struct DesignNode {
    std::uint64_t id = 0;
    nlohmann::ordered_json record = nlohmann::ordered_json::object();  // without "children"
    std::vector<std::unique_ptr<DesignNode>> children;
    DesignNode* parent = nullptr;
    bool hadChildren = false;  // "children": [] is kept as it was written

    std::string text(const char* key) const;  // "" when missing or not a text
    int number(const char* key) const;        // 0 when missing or not a whole number
    int index() const;                        // among its parent's children
};

class DesignDocument {
  public:
    // The design's JSON; its page and every object in it become nodes. Fails when the page
    // is missing or an object is not a JSON object (the loader refuses those too).
    explicit DesignDocument(const nlohmann::ordered_json& design);

    // The design as JSON again, in the same shape it was read in.
    nlohmann::ordered_json json() const;

    nlohmann::ordered_json& form() { return form_; }  // the form's keys but "page"
    const nlohmann::ordered_json& form() const { return form_; }
    DesignNode& page() const { return *page_; }
    // The node of an id; null when no node of the document has it.
    DesignNode* find(std::uint64_t id) const;
    // Nodes in design order: the page, then each object before what it holds.
    std::vector<DesignNode*> nodes() const;

    // A new id for a node made by an edit.
    std::uint64_t newId() { return ++lastId_; }
    std::unique_ptr<DesignNode> nodeFrom(const nlohmann::ordered_json& object);

    void insert(DesignNode& parent, std::size_t index, std::unique_ptr<DesignNode> node);
    std::unique_ptr<DesignNode> remove(DesignNode& node);

  private:
    nlohmann::ordered_json form_;
    std::string pageKeyBefore_;  // where "page" stood among the form's keys
    std::unique_ptr<DesignNode> page_;
    std::uint64_t lastId_ = 0;
};

}  // namespace quen
