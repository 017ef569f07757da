#pragma once
// The options of a command that opens desktops (run, check, serve): the aliases given with
// --alias and the project named by --project or found in the current folder.
#include <CLI/CLI.hpp>
#include <optional>
#include <string>
#include <vector>

#include "app/cli/AliasOption.h"
#include "app/project/Project.h"
#include "host/core/Forward.h"

namespace quen {

class DesktopOptions {
  public:
    void addTo(CLI::App& command);
    // Reads the aliases and the project, and warns of a password that either holds in sight;
    // command names the command in the warning ("run"). Throws CommandLineError.
    void read(const std::string& command);

    const Aliases& aliases() const { return aliases_; }
    const std::optional<Project>& project() const { return project_; }
    // The shipped modules, then the project's aliases and module libraries.
    void setUpModules(Desktop& desktop) const;
    // Those, then the aliases given on the command line, which override the project's.
    void setUp(Desktop& desktop) const;
    // Every folder and database that the aliases of such a desktop name, the Quen directory's
    // first.
    std::vector<AliasTarget> aliasTargets() const;

  private:
    AliasOption aliasOption_;
    std::string projectDir_;
    Aliases aliases_;
    std::optional<Project> project_;
};

}  // namespace quen
