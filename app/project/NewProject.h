#pragma once
// quen new: writes a small project to start from (the files of new-project/, named for it).
#include <filesystem>
#include <string>

namespace quen {

// Writes the project into dir, which must not exist or be empty; name defaults to dir's own
// name. Fails before writing anything when it cannot.
void newProject(const std::filesystem::path& dir, std::string name);

}  // namespace quen
