#pragma once
// quen user: adds, changes and removes the people of a users file.
#include <filesystem>
#include <string>

namespace quen {

// The users file quen user writes when none is named.
inline constexpr const char* kDefaultUsersFile = "quen-users.json";

// Asks for the person's password (twice, unseen, on a terminal; one line of standard input
// otherwise) and stores its hash under the name, adding the person or changing their
// password. Returns the exit status.
int addUser(const std::string& name, const std::filesystem::path& file);
// Returns the exit status: 1 when there is no one of that name.
int removeUser(const std::string& name, const std::filesystem::path& file);

}  // namespace quen
