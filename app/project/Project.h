#pragma once
// A project of one's own: a folder with a quen.json that names its forms folder, the module
// libraries holding its C++ methods and any further aliases. quen run, serve and check use
// it when given --project DIR, or when the current folder holds a quen.json.
//
//     {"name": "Hello", "forms": "forms", "open": "Greeter",
//      "modules": ["build/libHello.so"], "aliases": {"Data": "data"}, "historyDays": 90}
//
// An alias may name a PostgreSQL database instead: "Shared": "postgresql://db.example/shop".
//
// The forms folder becomes the alias NAME and the default alias, so "Greeter" opens
// forms/Greeter.json; the Quen directory stays ":Quen:". historyDays, when given, is how many
// days of their records' history quen serve keeps in the tables (History.h); without it, all.
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/core/Forward.h"
#include "host/tables/AliasTarget.h"

namespace quen {

// The longest a history may be kept for, in days, short of keeping it all.
inline constexpr int kMaxHistoryDays = 100 * 366;

struct Project {
    std::filesystem::path root;   // the folder holding quen.json
    std::string name;             // the alias of its forms folder
    std::filesystem::path forms;  // its designs, pictures and tables
    std::string open;             // what quen serve opens when no module is named; may be ""
    std::vector<std::filesystem::path> modules;
    std::vector<std::pair<std::string, AliasTarget>> aliases;  // folders or databases
    std::optional<int> historyDays;                            // at least 1
};

// Reads dir/quen.json; fails naming the file and the fault. Paths in it are taken from dir.
Project loadProject(const std::filesystem::path& dir);
// The project in dir when one is given, else the one in the current folder, if any.
std::optional<Project> findProject(const std::string& dir);
// Sets the project's aliases and loads its module libraries.
void useProject(Desktop& desktop, const Project& project);

// A project name is the alias of its forms: a letter, then letters, digits and "_".
bool isProjectName(const std::string& name);

}  // namespace quen
