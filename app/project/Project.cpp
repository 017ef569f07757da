/*
 * Reads a project's quen.json into a Project and applies that to a desktop. findProject picks the
 * folder and hands it to loadProject, which parses the text, fills the fields key by key and then
 * checks the name and the forms folder; useProject afterwards sets the aliases and loads the
 * libraries. Faults in the file are reported with its path in front, and syntax errors also carry
 * a line and column worked out by positionOf.
 */
#include "app/project/Project.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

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

// Where a JSON text stops parsing, as "LINE:COLUMN", the column in characters; offset is
// the parser's count of characters taken, the one it stopped at among them.
std::string positionOf(const std::string& text, std::size_t offset) {
    // The offset counts the faulty character too, hence the step back by one; the cap keeps the
    // loop within the text when the parser ran off its end. For an open brace, a newline, two
    // blanks and a faulty x, offset 5 gives 4: the loop passes the brace, the newline and the
    // blanks, and the answer is 2:3.
    const std::size_t at = std::min(offset > 0 ? offset - 1 : 0, text.size());
    int line = 1, column = 1;
    for (std::size_t i = 0; i < at; ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            // UTF-8 continuation bytes, 10xxxxxx in binary, add no column, so a two-byte letter
            // counts once.
            ++column;
        }
    }
    return std::to_string(line) + ":" + std::to_string(column);
}

// The parser's reason without its own preamble ("[json.exception...] parse error at line
// 1, column 2: ").
std::string reasonOf(const json::parse_error& e) {
    const std::string what = e.what();
    const std::size_t column = what.find(", column ");
    const std::size_t colon = column == std::string::npos ? column : what.find(": ", column);
    // A message without the expected preamble is returned whole.
    return colon == std::string::npos ? what : what.substr(colon + 2);
}

// A folder alias must name a folder; a database is the server's to judge.
void checkFolder(const AliasTarget& target, const std::string& alias, const std::string& where) {
    const auto* dir = std::get_if<fs::path>(&target);
    std::error_code ec;
    if (!dir || fs::is_directory(*dir, ec)) return;
    fail(where + ": the alias " + inQuotes(alias) + " names the folder " + dir->string() +
         (fs::exists(*dir, ec) ? ", which is not a folder" : ", which does not exist"));
}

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
    std::ifstream in(file, std::ios::binary);
    if (!in) fail("there is no project in " + dir.string() + ": " + where + " cannot be read");
    std::stringstream read;
    read << in.rdbuf();
    const std::string written = read.str();
    json doc;
    try {
        doc = json::parse(written);
    } catch (const json::parse_error& e) {
        fail(where + ":" + positionOf(written, e.byte) + ": not valid JSON: " + reasonOf(e));
    } catch (const json::exception& e) {
        fail(where + ": not valid JSON: " + e.what());
    }
    if (!doc.is_object()) fail(where + " does not hold an object");

    Project p;
    p.root = fs::absolute(dir).lexically_normal();
    p.forms = p.root / "forms";
    for (const auto& [key, value] : doc.items()) {
        if (key == "name") {
            p.name = text(value, key, where);
        } else if (key == "forms") {
            // Joining with / puts a relative path under root, while an absolute one replaces root
            // and is taken as it stands.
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
            for (const auto& [alias, named] : value.items()) {
                const std::string spelled = text(named, key, where);
                AliasTarget target;
                try {
                    target = readAliasTarget(spelled, p.root);
                } catch (const Failure& f) {
                    fail(where + ": the alias " + inQuotes(alias) + ": " + f.what());
                }
                checkFolder(target, alias, where);
                p.aliases.emplace_back(alias, std::move(target));
            }
        } else if (key == "historyDays") {
            // The value is tested as a 64-bit number before it is narrowed to int, so a huge one
            // is refused instead of wrapping. 90 and 36600 pass; 0 and 36601 fail, and so does
            // 90.0, which the parser holds as a floating-point number.
            if (!value.is_number_integer() || value.get<std::int64_t>() < 1 ||
                value.get<std::int64_t>() > kMaxHistoryDays)
                fail(where + ": \"historyDays\" is not a whole number of days from 1 to " +
                     std::to_string(kMaxHistoryDays));
            p.historyDays = value.get<int>();
        } else {
            fail(where + ": unknown key " + inQuotes(key) +
                 "; a project has name, forms, open, modules, aliases and historyDays");
        }
    }
    // These checks wait for the end of the loop because they need the final name and forms folder,
    // whichever keys were given. A file with no name key leaves the name empty, which
    // isProjectName refuses, so that key is required.
    if (!isProjectName(p.name))
        fail(where + ": the name " + inQuotes(p.name) +
             " is not a project name (a letter, then letters, digits and \"_\")");
    if (sameName(p.name, "Quen")) fail(where + ": the name Quen belongs to the Quen directory");
    if (!fs::is_directory(p.forms))
        fail(where + ": the forms folder " + p.forms.string() + " does not exist");
    return p;
}

std::optional<Project> findProject(const std::string& dir) {
    // A folder asked for must hold a project, so a missing quen.json fails here; with no folder
    // given, its absence just means there is no project.
    if (!dir.empty()) return loadProject(dir);
    std::error_code ec;
    if (fs::is_regular_file(kProjectFile, ec)) return loadProject(fs::current_path());
    return std::nullopt;
}

void useProject(Desktop& desktop, const Project& project) {
    // The project's own alias is set before it is made the default. Libraries come last, so one
    // that fails to load leaves the aliases already set on the desktop.
    desktop.setAlias(project.name, project.forms);
    desktop.setDefaultAlias(project.name);
    for (const auto& [name, dir] : project.aliases) desktop.setAlias(name, dir);
    for (const auto& library : project.modules) loadModuleLibrary(desktop, library);
}

}  // namespace quen
