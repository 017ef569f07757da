// quen: plays scenario scripts, serves forms to the browser, builds the Quen directory.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "app/BuildData.h"
#include "app/Check.h"
#include "app/Script.h"
#include "app/Serve.h"
#include "app/ShippedModules.h"
#include "host/core/Clock.h"
#include "host/core/Failure.h"
#include "host/core/Name.h"
#include "host/desktop/Desktop.h"

namespace {

constexpr const char* kUsage =
    "usage: quen run [--trace] [--alias NAME=DIR] SCRIPT\n"
    "       quen serve [MODULE] [--port N] [--host H] [--alias NAME=DIR]\n"
    "       quen check [--alias NAME=DIR] [MODULE|FILE...]\n"
    "       quen build-data SOURCE_DATA_DIR QUEN_DIR\n";

// Applies "NAME=DIR" to the desktop; false when malformed.
bool applyAlias(quen::Desktop& desktop, const std::string& spec) {
    // Splits at the first "=", so "Data=dir=x" names the alias Data with the folder "dir=x". An
    // empty side is refused: "=dir", "Data=" and "Data" all give false.
    auto eq = spec.find('=');
    if (eq == std::string::npos || eq == 0 || eq + 1 == spec.size()) return false;
    desktop.setAlias(spec.substr(0, eq), spec.substr(eq + 1));
    return true;
}

// Returns 0 when the script played to its end, 1 when it stopped with a ScriptError, and 2 when
// the arguments are wrong or the file cannot be read.
int runScript(const std::vector<std::string>& args) {
    bool trace = false;
    std::vector<std::string> aliases;
    std::string file;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--trace") {
            trace = true;
        } else if (args[i] == "--alias" && i + 1 < args.size()) {
            // The pairs are kept as text and applied once the desktop exists, so options may stand
            // before or after the script's name.
            aliases.push_back(args[++i]);
        } else if (file.empty() && args[i].rfind("--", 0) != 0) {
            file = args[i];
        } else {
            // Reached by a second script name, by an unknown option starting with "--", and by a
            // last --alias with no value after it.
            std::cerr << kUsage;
            return 2;
        }
    }
    if (file.empty()) {
        std::cerr << kUsage;
        return 2;
    }
    std::ifstream in(file);
    if (!in) {
        std::cerr << "quen: cannot read the script " << file << "\n";
        return 2;
    }
    std::stringstream text;
    text << in.rdbuf();
    quen::ManualClock clock;
    quen::Desktop desktop(clock);
    quen::registerShippedModules(desktop);
    for (const auto& a : aliases)
        if (!applyAlias(desktop, a)) {
            std::cerr << "quen: an alias is NAME=DIR, not " << a << "\n";
            return 2;
        }
    desktop.setTrace(trace);
    // Set before the script plays, so that the lines it adds to the transcript reach standard
    // output.
    desktop.transcript().setSink([](const std::string& line) { std::cout << line << "\n"; });
    try {
        quen::Script script(text.str(), file);
        script.play(desktop);
    } catch (const quen::ScriptError& e) {
        // Flushed first, so that on a shared terminal the error appears after the transcript lines
        // that led to it.
        std::cout.flush();
        std::cerr << e.what() << "\n";
        return 1;
    }
    return 0;
}

// Checks the named designs (module names in the Quen directory, or files), or all of them.
int runCheck(const std::vector<std::string>& args) {
    quen::ManualClock clock;
    quen::Desktop desktop(clock);
    quen::registerShippedModules(desktop);
    std::vector<std::string> names;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--alias" && i + 1 < args.size()) {
            // The increment steps over the value, so it is not taken for a design name; the
            // message below then prints that same value.
            if (!applyAlias(desktop, args[++i])) {
                std::cerr << "quen: an alias is NAME=DIR, not " << args[i] << "\n";
                return 2;
            }
        } else {
            names.push_back(args[i]);
        }
    }
    try {
        // Read only after all arguments are handled, so an --alias for Quen on the command line
        // decides which folder is checked.
        std::filesystem::path dir = desktop.aliasDir("Quen");
        std::vector<std::filesystem::path> files;
        std::vector<std::filesystem::path> all = quen::designFiles(dir);
        for (const auto& n : names) {
            // An existing file wins over a module: with a file named Orders in the working folder,
            // "Orders" means that file. Otherwise the name is compared with the designs' file
            // names without their extension.
            if (std::filesystem::is_regular_file(n)) {
                files.push_back(n);
                continue;
            }
            auto it = std::find_if(all.begin(), all.end(), [&](const auto& f) {
                return quen::sameName(f.stem().string(), n);
            });
            if (it == all.end()) {
                std::cerr << "quen check: no design " << n << " in " << dir.string() << "\n";
                // One unknown name ends the run before any design is checked, even if the names
                // before it were found.
                return 2;
            }
            files.push_back(*it);
        }
        if (names.empty()) files = all;
        bool errors = false;
        for (const auto& f : quen::checkDesigns(desktop, files)) {
            std::cout << f.file << ": " << f.path << ": " << quen::severityName(f.severity) << ": "
                      << f.message << "\n";
            // Findings of lower severity are printed but leave the exit code alone: three of them
            // alone give 0, and one error among them gives 1.
            errors = errors || f.severity == quen::Severity::Error;
        }
        return errors ? 1 : 0;
    } catch (const quen::Failure& f) {
        std::cerr << "quen check: " << f.what() << "\n";
        // 2 means that the check could not be carried out, which a caller can tell from 1, a check
        // that found errors.
        return 2;
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) {
        std::cerr << kUsage;
        return 2;
    }
    std::string command = args.front();
    // The command is removed, so each subcommand sees only its own arguments; build-data therefore
    // counts two, not three.
    args.erase(args.begin());
    if (command == "run") return runScript(args);
    if (command == "check") return runCheck(args);
    if (command == "serve")
        return quen::runServe(
            args, [](quen::Desktop& desktop) { quen::registerShippedModules(desktop); });
    if (command == "build-data") {
        if (args.size() != 2) {
            std::cerr << kUsage;
            return 2;
        }
        return quen::buildData(args[0], args[1]);
    }
    std::cerr << kUsage;
    return 2;
}
