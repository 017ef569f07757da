#include "app/project/NewProject.h"

#include <fstream>
#include <sstream>
#include <vector>

#include "app/project/Project.h"
#include "app/project/Resources.h"
#include "host/core/Failure.h"
#include "host/core/Name.h"
#include "host/core/Quoted.h"

namespace quen {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kNamePlaceholder = "@NAME@";

std::string replaced(std::string text, const std::string& name) {
    for (auto at = text.find(kNamePlaceholder); at != std::string::npos;
         at = text.find(kNamePlaceholder, at + name.size()))
        text.replace(at, kNamePlaceholder.size(), name);
    return text;
}

}  // namespace

void newProject(const fs::path& dir, std::string name) {
    std::error_code ec;
    if (fs::exists(dir, ec) && !(fs::is_directory(dir, ec) && fs::is_empty(dir, ec)))
        fail(dir.string() + " already exists and is not an empty folder; nothing was written");
    if (name.empty()) name = fs::absolute(dir).lexically_normal().filename().string();
    if (!isProjectName(name))
        fail("the project name " + inQuotes(name) +
             " is not a letter followed by letters, digits and \"_\"; give one with --name");
    if (sameName(name, "Quen"))
        fail("the name Quen belongs to the Quen directory; give another with --name");

    const fs::path from = newProjectDir();
    std::vector<std::pair<fs::path, std::string>> files;
    for (fs::recursive_directory_iterator it(from, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file()) continue;
        std::ifstream in(it->path(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        if (!in) fail("the new project's file " + it->path().string() + " cannot be read");
        files.emplace_back(fs::relative(it->path(), from), replaced(text.str(), name));
    }
    if (ec || files.empty())
        fail("the files of a new project cannot be read from " + from.string() +
             (ec ? ": " + ec.message() : ""));
    for (const auto& [path, text] : files) {
        fs::create_directories((dir / path).parent_path());
        std::ofstream out(dir / path, std::ios::binary);
        out << text;
        if (!out.flush()) fail((dir / path).string() + " cannot be written");
    }
}

}  // namespace quen
