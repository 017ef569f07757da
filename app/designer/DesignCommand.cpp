/*
 * Changes a design document through small commands that each note, while running, what is needed
 * to reverse them. Nodes are looked up by id on every run, because a node may be out of the tree
 * between runs. A step runs its commands forward and undoes them backward, so each undo meets the
 * document as its own redo left it.
 */
#include "app/designer/DesignCommand.h"

#include "host/core/Failure.h"

namespace quen {

namespace {

DesignNode& nodeOf(DesignDocument& doc, std::uint64_t id) {
    DesignNode* n = doc.find(id);
    if (!n) fail("no object of the design has the id " + std::to_string(id));
    return *n;
}

}  // namespace

// Id 0 stands for the form's own keys; the document numbers its nodes from 1, so the two cannot
// clash.
void SetKey::put(DesignDocument& doc, const std::optional<nlohmann::ordered_json>& v) {
    nlohmann::ordered_json& record = node_ ? nodeOf(doc, node_).record : doc.form();
    if (v)
        record[key_] = *v;
    else
        record.erase(key_);
}

void SetKey::redo(DesignDocument& doc) {
    const nlohmann::ordered_json& record = node_ ? nodeOf(doc, node_).record : doc.form();
    before_ = record.contains(key_) ? std::optional(record.at(key_)) : std::nullopt;
    put(doc, after_);
}

void SetKey::undo(DesignDocument& doc) {
    put(doc, before_);
}

PlaceNode::PlaceNode(std::uint64_t parent, std::size_t index, std::unique_ptr<DesignNode> node)
    : id_(node->id), adds_(true), parent_(parent), index_(index), held_(std::move(node)) {}

void PlaceNode::insert(DesignDocument& doc) {
    doc.insert(nodeOf(doc, parent_), index_, std::move(held_));
}

// Parent and index are noted anew on each removal: an add at INT_MAX among three children lands at
// 3, and after its undo the redo uses 3.
void PlaceNode::take(DesignDocument& doc) {
    DesignNode& n = nodeOf(doc, id_);
    if (!n.parent) fail("the page cannot be deleted");
    parent_ = n.parent->id;
    index_ = static_cast<std::size_t>(n.index());
    held_ = doc.remove(n);
}

void PlaceNode::redo(DesignDocument& doc) {
    adds_ ? insert(doc) : take(doc);
}

void PlaceNode::undo(DesignDocument& doc) {
    adds_ ? take(doc) : insert(doc);
}

// index counts after n has been taken out: moving A to 2 in A, B, C leaves B, C and then gives B,
// C, A. The checks come before the removal so that a refused move changes nothing.
void MoveNode::move(DesignDocument& doc, std::uint64_t id, std::uint64_t parent,
                    std::size_t index) {
    DesignNode& n = nodeOf(doc, id);
    DesignNode& to = nodeOf(doc, parent);
    if (!n.parent) fail("the page cannot be moved");
    for (const DesignNode* up = &to; up; up = up->parent)
        if (up == &n) fail("an object cannot be moved into itself");
    doc.insert(to, index, doc.remove(n));
}

void MoveNode::redo(DesignDocument& doc) {
    DesignNode& n = nodeOf(doc, id_);
    if (!n.parent) fail("the page cannot be moved");
    fromParent_ = n.parent->id;
    fromIndex_ = static_cast<std::size_t>(n.index());
    move(doc, id_, toParent_, toIndex_);
}

void MoveNode::undo(DesignDocument& doc) {
    move(doc, id_, fromParent_, fromIndex_);
}

void DesignStep::run(DesignDocument& doc, std::unique_ptr<DesignCommand> command) {
    command->redo(doc);
    commands_.push_back(std::move(command));
}

void DesignStep::redo(DesignDocument& doc) {
    for (auto& c : commands_) c->redo(doc);
}

void DesignStep::undo(DesignDocument& doc) {
    for (auto it = commands_.rbegin(); it != commands_.rend(); ++it) (*it)->undo(doc);
}

}  // namespace quen
