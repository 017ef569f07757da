#pragma once
// quen new: writes a small project to start from (the files of new-project/, named for it).
#include <filesystem>
#include <string>

namespace quen {

// Writes the project into dir, which must not exist or be empty, and returns its name: name,
// or else dir's own name with "_" for each character a name may not hold. Fails before
// writing anything when it cannot.
std::string newProject(const std::filesystem::path& dir, std::string name);

}  // namespace quen
