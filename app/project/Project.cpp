#include "app/project/Project.h"

#include <cctype>
#include <fstream>
#include <nlohmann/json.hpp>

#include "app/project/ModuleLibrary.h"
#include "host/core/Failure.h"
#include "host/core/Name.h"
#include "host/core/Quoted.h"
#include "host/desktop/Desktop.h"

namespace quen {

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr const char* kProjectFile = "quen.json";

std::string text(const json& value, const std::string& key, const std::string& where) {
    if (!value.is_string()) fail(where + ": \"" + key + "\" is not a text");
    return value.get<std::string>();
}

}  // namespace

bool isProjectName(const std::string& name) {
    if (name.empty() || !std::isalpha(static_cast<unsigned char>(name[0]))) return false;
    for (char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
    return true;
}

Project loadProject(const fs::path& dir) {
    const fs::path file = dir / kProjectFile;
    const std::string where = file.string();
    std::ifstream in(file);
    if (!in) fail("there is no project in " + dir.string() + ": " + where + " cannot be read");
    json doc = json::parse(in, nullptr, false);
    if (doc.is_discarded()) fail(where + " is not valid JSON");
    if (!doc.is_object()) fail(where + " does not hold an object");

    Project p;
    p.root = fs::absolute(dir).lexically_normal();
    p.forms = p.root / "forms";
    for (const auto& [key, value] : doc.items()) {
        if (key == "name") {
            p.name = text(value, key, where);
        } else if (key == "forms") {
            p.forms = (p.root / text(value, key, where)).lexically_normal();
        } else if (key == "open") {
            p.open = text(value, key, where);
        } else if (key == "modules") {
            if (!value.is_array()) fail(where + ": \"modules\" is not a list of files");
            for (const auto& m : value)
                p.modules.push_back((p.root / text(m, key, where)).lexically_normal());
        } else if (key == "aliases") {
            if (!value.is_object())
                fail(where + ": \"aliases\" is not an object of NAME: DIR or NAME: URL");
            for (const auto& [alias, target] : value.items()) {
                std::string written = text(target, key, where);
                try {
                    p.aliases.emplace_back(alias, readAliasTarget(written, p.root));
                } catch (const Failure& f) {
                    fail(where + ": the alias " + inQuotes(alias) + ": " + f.what());
                }
            }
        } else {
            fail(where + ": unknown key " + inQuotes(key) +
                 "; a project has name, forms, open, modules and aliases");
        }
    }
    if (!isProjectName(p.name))
        fail(where + ": the name " + inQuotes(p.name) +
             " is not a project name (a letter, then letters, digits and \"_\")");
    if (sameName(p.name, "Quen")) fail(where + ": the name Quen belongs to the Quen directory");
    if (!fs::is_directory(p.forms))
        fail(where + ": the forms folder " + p.forms.string() + " does not exist");
    return p;
}

std::optional<Project> findProject(const std::string& dir) {
    if (!dir.empty()) return loadProject(dir);
    std::error_code ec;
    if (fs::is_regular_file(kProjectFile, ec)) return loadProject(fs::current_path());
    return std::nullopt;
}

void useProject(Desktop& desktop, const Project& project) {
    desktop.setAlias(project.name, project.forms);
    desktop.setDefaultAlias(project.name);
    for (const auto& [name, dir] : project.aliases) desktop.setAlias(name, dir);
    for (const auto& library : project.modules) loadModuleLibrary(desktop, library);
}

}  // namespace quen
