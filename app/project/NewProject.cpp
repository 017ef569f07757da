/*
 * Turns the template files found by newProjectDir into a project in a folder of the caller's
 * choice. newProject settles the name first, then reads each template and passes its text through
 * filledIn, which swaps the placeholders for the name, the package prefix and the schema path. The
 * finished texts wait in memory until the last one is read, and then the writing starts.
 */
#include "app/project/NewProject.h"

#include <cctype>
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

std::string replaced(std::string text, std::string_view placeholder, const std::string& by) {
    // The search resumes behind the text just put in, so a replacement that held the placeholder
    // itself would not be replaced again and the loop ends.
    for (auto at = text.find(placeholder); at != std::string::npos;
         at = text.find(placeholder, at + by.size()))
        text.replace(at, placeholder.size(), by);
    return text;
}

// The project's files name it and the Quen they build against: its CMake package's prefix
// and its design schema.
std::string filledIn(std::string text, const std::string& name) {
    const fs::path prefix = packagePrefix();
    text = replaced(std::move(text), "@NAME@", name);
    text = replaced(std::move(text), "@PREFIX@", prefix.empty() ? "PREFIX" : prefix.string());
    return replaced(std::move(text), "@DESIGN_SCHEMA@",
                    fs::absolute(designSchemaFile()).lexically_normal().string());
}

// A folder's name as a project name: each character a name may not hold becomes "_".
std::string nameOfFolder(const fs::path& dir) {
    std::string name = fs::absolute(dir).lexically_normal().filename().string();
    // "my-app" becomes "my_app". A leading digit is kept, so "2nd" stays as it is and
    // isProjectName in newProject turns it down, asking for --name.
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') c = '_';
    return name;
}

}  // namespace

std::string newProject(const fs::path& dir, std::string name) {
    std::error_code ec;
    if (fs::exists(dir, ec) && !(fs::is_directory(dir, ec) && fs::is_empty(dir, ec)))
        fail(dir.string() + " already exists and is not an empty folder; nothing was written");
    if (name.empty()) name = nameOfFolder(dir);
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
        files.emplace_back(fs::relative(it->path(), from), filledIn(text.str(), name));
    }
    // An error while stepping through the folder ends the loop above without a throw, so it is
    // reported here, along with a template folder that holds no files; both stop before the first
    // write.
    if (ec || files.empty())
        fail("the files of a new project cannot be read from " + from.string() +
             (ec ? ": " + ec.message() : ""));
    for (const auto& [path, text] : files) {
        fs::create_directories((dir / path).parent_path());
        std::ofstream out(dir / path, std::ios::binary);
        out << text;
        // Output is buffered, so a failed write may show up no earlier than the flush.
        if (!out.flush()) fail((dir / path).string() + " cannot be written");
    }
    return name;
}

}  // namespace quen
