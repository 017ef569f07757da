#pragma once
// The small commands a design edit is made of, each with its do and its undo. Commands name
// nodes by id, so that a command undone after others still finds its node.
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "app/designer/DesignDocument.h"

namespace quen {

class DesignCommand {
  public:
    virtual ~DesignCommand() = default;
    virtual void redo(DesignDocument& doc) = 0;
    virtual void undo(DesignDocument& doc) = 0;
};

// A key of an object's record, or of the form's own keys (node id 0), set or removed.
class SetKey final : public DesignCommand {
  public:
    SetKey(std::uint64_t node, std::string key, std::optional<nlohmann::ordered_json> value)
        : node_(node), key_(std::move(key)), after_(std::move(value)) {}
    void redo(DesignDocument& doc) override;
    void undo(DesignDocument& doc) override;

  private:
    void put(DesignDocument& doc, const std::optional<nlohmann::ordered_json>& v);
    std::uint64_t node_;
    std::string key_;
    std::optional<nlohmann::ordered_json> before_, after_;
};

// A node with what it holds put into a parent (an add), or taken out of one (a delete).
class PlaceNode final : public DesignCommand {
  public:
    // Adds node to parent at index.
    PlaceNode(std::uint64_t parent, std::size_t index, std::unique_ptr<DesignNode> node);
    // Deletes the node of id.
    explicit PlaceNode(std::uint64_t id) : id_(id), adds_(false) {}
    void redo(DesignDocument& doc) override;
    void undo(DesignDocument& doc) override;

  private:
    void insert(DesignDocument& doc);
    void take(DesignDocument& doc);
    std::uint64_t id_;
    bool adds_;
    std::uint64_t parent_ = 0;
    std::size_t index_ = 0;
    std::unique_ptr<DesignNode> held_;  // while it is out of the document
};

// A node moved to another place in the tree: another parent, or another stacking position.
class MoveNode final : public DesignCommand {
  public:
    MoveNode(std::uint64_t id, std::uint64_t parent, std::size_t index)
        : id_(id), toParent_(parent), toIndex_(index) {}
    void redo(DesignDocument& doc) override;
    void undo(DesignDocument& doc) override;

  private:
    static void move(DesignDocument& doc, std::uint64_t id, std::uint64_t parent,
                     std::size_t index);
    std::uint64_t id_, toParent_;
    std::size_t toIndex_;
    std::uint64_t fromParent_ = 0;
    std::size_t fromIndex_ = 0;
};

// One step of the history: the commands of one message, undone in reverse.
class DesignStep {
  public:
    // Runs the command and keeps it; a command that fails is not kept.
    void run(DesignDocument& doc, std::unique_ptr<DesignCommand> command);
    void redo(DesignDocument& doc);
    void undo(DesignDocument& doc);
    bool empty() const { return commands_.empty(); }

  private:
    std::vector<std::unique_ptr<DesignCommand>> commands_;
};

}  // namespace quen
