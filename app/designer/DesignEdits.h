#pragma once
// The edits the page sends in one message, turned into commands on a design document: set
// a key, add (a record or an instance of a class), delete, reparent, restack, the Tab order,
// group, the grid step. Ids name nodes as the snapshot does ("d17").
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "app/designer/DesignCommand.h"

namespace quen {

class ClassPalette;

// The id of a node as the page sees it, and back; fromNodeId fails on anything else.
std::string nodeId(std::uint64_t id);
std::uint64_t fromNodeId(const nlohmann::json& id);

// Runs the edits of one message as one step. When one fails, those before it are undone and
// the failure names the edit ("edit 2 (set): ...").
std::unique_ptr<DesignStep> runEdits(DesignDocument& doc, const nlohmann::json& edits,
                                     const ClassPalette& classes);

// Fails when parent's children may not hold an object named name: a name the loader keeps
// for unnamed objects ("#..."), one a path would split (".") or with control characters,
// or one a sibling other than self has (letter case ignored).
void checkName(const DesignNode& parent, const std::string& name, const DesignNode* self);
// The same without the siblings.
void checkNameText(const std::string& name);
// name, or name with the first number after it that no child of parent has.
std::string uniqueName(const DesignNode& parent, const std::string& name);

}  // namespace quen
