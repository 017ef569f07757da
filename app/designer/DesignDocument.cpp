/*
 * Turns a design's JSON into a tree of nodes that can be edited, and back. The tree owns its nodes
 * through unique_ptr while parent links are plain pointers, so insert and remove must keep the two
 * in step. Child lists live in the nodes, not in their records, and are joined again when JSON is
 * written. A node keeps its heap address when it moves about the tree, so pointers to it stay
 * usable.
 */
#include "app/designer/DesignDocument.h"

#include <algorithm>
#include <functional>

#include "host/core/Failure.h"

namespace quen {

using nlohmann::ordered_json;

std::string DesignNode::text(const char* key) const {
    return record.contains(key) && record.at(key).is_string() ? record.at(key).get<std::string>()
                                                              : "";
}

int DesignNode::number(const char* key) const {
    return record.contains(key) && record.at(key).is_number_integer() ? record.at(key).get<int>()
                                                                      : 0;
}

// The page gives 0 just as a first child does; test parent to tell them apart.
int DesignNode::index() const {
    if (!parent) return 0;
    const auto& kids = parent->children;
    for (std::size_t i = 0; i < kids.size(); ++i)
        if (kids[i].get() == this) return static_cast<int>(i);
    return 0;
}

// With the keys title, page, gridStep, pageKeyBefore_ becomes "title"; it stays empty when page
// comes first.
DesignDocument::DesignDocument(const ordered_json& design) {
    if (!design.is_object()) fail("a design must be a JSON object");
    if (!design.contains("page") || !design.at("page").is_object())
        fail("a design needs a \"page\" object");
    std::string before;
    for (const auto& [key, value] : design.items()) {
        if (key == "page") {
            pageKeyBefore_ = before;
            continue;
        }
        form_[key] = value;
        before = key;
    }
    page_ = nodeFrom(design.at("page"));
}

std::unique_ptr<DesignNode> DesignDocument::nodeFrom(const ordered_json& object) {
    if (!object.is_object()) fail("an object must be a JSON object");
    auto node = std::make_unique<DesignNode>();
    // Taken before the children are built, so a parent's id is lower than theirs; the page gets 1.
    node->id = newId();
    for (const auto& [key, value] : object.items())
        if (key != "children") node->record[key] = value;
    if (object.contains("children")) {
        const ordered_json& kids = object.at("children");
        if (!kids.is_array()) fail("\"children\" must be a list of objects");
        node->hadChildren = true;
        for (const auto& kid : kids) {
            node->children.push_back(nodeFrom(kid));
            node->children.back()->parent = node.get();
        }
    }
    return node;
}

ordered_json DesignDocument::json() const {
    std::function<ordered_json(const DesignNode&)> object = [&](const DesignNode& n) {
        ordered_json out = n.record;
        if (n.hadChildren || !n.children.empty()) {
            ordered_json kids = ordered_json::array();
            for (const auto& kid : n.children) kids.push_back(object(*kid));
            out["children"] = std::move(kids);
        }
        return out;
    };
    ordered_json out = ordered_json::object();
    if (pageKeyBefore_.empty()) out["page"] = object(*page_);
    for (const auto& [key, value] : form_.items()) {
        out[key] = value;
        if (key == pageKeyBefore_) out["page"] = object(*page_);
    }
    // The key that stood before page may have been removed by an edit; the page then goes last.
    if (!out.contains("page")) out["page"] = object(*page_);
    return out;
}

DesignNode* DesignDocument::find(std::uint64_t id) const {
    for (DesignNode* n : nodes())
        if (n->id == id) return n;
    return nullptr;
}

// The pointers stay good until a node is destroyed, but the list does not follow later inserts or
// removals.
std::vector<DesignNode*> DesignDocument::nodes() const {
    std::vector<DesignNode*> out;
    std::function<void(DesignNode&)> walk = [&](DesignNode& n) {
        out.push_back(&n);
        for (const auto& kid : n.children) walk(*kid);
    };
    walk(*page_);
    return out;
}

void DesignDocument::insert(DesignNode& parent, std::size_t index,
                            std::unique_ptr<DesignNode> node) {
    node->parent = &parent;
    // An index past the end appends, which lets callers pass INT_MAX for "last".
    index = std::min(index, parent.children.size());
    parent.children.insert(parent.children.begin() + static_cast<std::ptrdiff_t>(index),
                           std::move(node));
}

// node must lie in a parent's list; the page does not, so callers refuse it first.
std::unique_ptr<DesignNode> DesignDocument::remove(DesignNode& node) {
    DesignNode* parent = node.parent;
    auto& kids = parent->children;
    auto it =
        std::find_if(kids.begin(), kids.end(), [&](const auto& k) { return k.get() == &node; });
    // Moved out before the erase, which would otherwise destroy the node.
    std::unique_ptr<DesignNode> out = std::move(*it);
    kids.erase(it);
    out->parent = nullptr;
    return out;
}

}  // namespace quen
