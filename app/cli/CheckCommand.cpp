/*
 * Turns the designs named on the command line into a list of files, holds them against the schema
 * and prints one line for each finding. A desktop is set up first, because module names and the
 * default folder are resolved through its aliases. The status is 0 without errors, 1 with at least
 * one, and 2 when the check could not be done.
 */
#include "app/cli/CheckCommand.h"

#include <algorithm>
#include <filesystem>
#include <iostream>

#include "app/check/Check.h"
#include "app/check/DesignSchema.h"
#include "app/project/Resources.h"
#include "host/core/Clock.h"
#include "host/core/Failure.h"
#include "host/core/Name.h"
#include "host/desktop/Desktop.h"

namespace quen {

CLI::App* CheckCommand::define(CLI::App& program) {
    CLI::App* check = program.add_subcommand(
        "check",
        "Find faults in designs before anyone opens them, against the design schema and the "
        "class form; exits 1 on an error");
    desktop_.addTo(*check);
    check->add_option("DESIGN", designs_,
                      "A module (\":Alias:Name\", or a name in the project's forms or the Quen "
                      "directory) or a design file; every design there when none is named");
    return check;
}

int CheckCommand::run() {
    // Stays outside the try, so a CommandLineError goes to the caller instead of being printed
    // here.
    desktop_.read("check");
    ManualClock clock;
    Desktop desktop(clock);
    try {
        desktop_.setUp(desktop);
        std::vector<std::filesystem::path> files;
        for (const auto& n : designs_) {
            std::error_code ec;
            // An existing file wins over a module of the same name. The error_code keeps a text
            // that is no usable path from throwing; it then goes on to be resolved as a module.
            if (std::filesystem::is_regular_file(n, ec)) {
                files.push_back(n);
                continue;
            }
            const auto [dir, name] = desktop.resolveName(n);
            std::vector<std::filesystem::path> all = designFiles(dir);
            auto it = std::find_if(all.begin(), all.end(), [&name = name](const auto& f) {
                return sameName(f.stem().string(), name);
            });
            if (it == all.end()) {
                std::cerr << "quen check: no design " << n << " in " << dir.string() << "\n";
                return 2;
            }
            files.push_back(*it);
        }
        // Looks at the names given, not at the files found.
        if (designs_.empty()) files = designFiles(desktop.aliasDir(desktop.defaultAlias()));
        const DesignSchema schema(designSchemaFile());
        bool errors = false;
        for (const auto& f : checkDesigns(desktop, schema, files)) {
            std::cout << f.file << ":" << f.line << ":" << f.column << ": " << f.path << ": "
                      << severityName(f.severity) << ": " << f.message << "\n";
            // Findings of a lower severity are printed but leave the status at 0.
            errors = errors || f.severity == Severity::Error;
        }
        return errors ? 1 : 0;
    } catch (const Failure& f) {
        std::cerr << "quen check: " << f.what() << "\n";
        return 2;
    }
}

}  // namespace quen
