/*
 * Collects design files, passes them to formatDesigns with the key order read from the design
 * schema, and prints the files that come back as differing. The check_ flag decides whether these
 * are reported as formatted or as not canonical.
 */
#include "app/cli/FmtCommand.h"

#include <filesystem>
#include <iostream>

#include "app/check/Check.h"
#include "app/designer/DesignKeyOrder.h"
#include "app/designer/FormatDesigns.h"
#include "app/project/Resources.h"
#include "host/core/Clock.h"
#include "host/core/Failure.h"
#include "host/desktop/Desktop.h"

namespace quen {

CLI::App* FmtCommand::define(CLI::App& program) {
    CLI::App* fmt = program.add_subcommand(
        "fmt",
        "Write designs in their canonical text, in which a one-object change changes one line");
    desktop_.addTo(*fmt);
    fmt->add_option("FILE", files_,
                    "A design file; every design of the Quen directory when none is named")
        ->check(CLI::ExistingFile);
    fmt->add_flag("--check", check_,
                  "Write nothing; name each file that is not canonical and exit 1 if one is not");
    return fmt;
}

int FmtCommand::run() {
    // Runs even when files are named, so a bad --alias or project stops the command in that case
    // too.
    desktop_.read("fmt");
    try {
        std::vector<std::filesystem::path> files(files_.begin(), files_.end());
        if (files.empty()) {
            // A desktop is needed only to find the default alias's folder.
            ManualClock clock;
            Desktop desktop(clock);
            desktop_.setUp(desktop);
            files = designFiles(desktop.aliasDir(desktop.defaultAlias()));
        }
        const auto order = DesignKeyOrder::fromFile(designSchemaFile());
        const auto differing = formatDesigns(files, order, check_);
        for (const auto& f : differing)
            std::cout << (check_ ? "not canonical: " : "formatted: ") << f.string() << "\n";
        // Without --check, differing files have been dealt with and the status stays 0.
        return check_ && !differing.empty() ? 1 : 0;
    } catch (const Failure& f) {
        std::cerr << "quen fmt: " << f.what() << "\n";
        return 2;
    }
}

}  // namespace quen
