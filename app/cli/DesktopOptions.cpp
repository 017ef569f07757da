/*
 * Gathers the aliases of the command line and of the project, then either applies them to a
 * desktop or lists the places they name. read() has to run before the other methods, which work
 * from the aliases_ and project_ it fills. Both setUp() and aliasTargets() take the project's
 * aliases first and the command line's after them, so the two must keep the same order to agree on
 * which target wins.
 */
#include "app/cli/DesktopOptions.h"

#include <algorithm>
#include <iostream>
#include <variant>

#include "app/cli/Command.h"
#include "app/project/Resources.h"
#include "app/project/ShippedModules.h"
#include "host/core/Failure.h"
#include "host/core/Name.h"
#include "host/desktop/Desktop.h"

namespace quen {

namespace {

// A password inside a URL is used, but anyone who can list the processes or read the
// project sees it.
void warnOfPassword(const std::string& command, const std::string& name,
                    const AliasTarget& target) {
    const auto* database = std::get_if<DatabaseUrl>(&target);
    // A folder gives a null pointer here, so only database targets can warn.
    if (!database || !database->hasInlinePassword()) return;
    std::cerr << "quen " << command << ": warning: the alias " << name << " ("
              << database->redacted()
              << ") holds a password, which others may see; PGPASSWORD, or a password "
                 "file named by PGPASSFILE or passfile=, keeps it out of sight\n";
}

}  // namespace

void DesktopOptions::addTo(CLI::App& command) {
    aliasOption_.addTo(command);
    command
        .add_option("--project", projectDir_,
                    "Use the project in DIR (its quen.json): its forms, module libraries and "
                    "aliases; without it, a quen.json in the current folder is used")
        ->type_name("DIR");
}

void DesktopOptions::read(const std::string& command) {
    aliases_ = aliasOption_.read();
    try {
        project_ = findProject(projectDir_);
    } catch (const Failure& f) {
        // Callers of read() then have one type to catch, as BadValue is a CommandLineError too.
        throw CommandLineError(f.what());
    }
    if (project_)
        for (const auto& [name, target] : project_->aliases) warnOfPassword(command, name, target);
    for (const auto& [name, target] : aliases_) warnOfPassword(command, name, target);
}

void DesktopOptions::setUpModules(Desktop& desktop) const {
    registerShippedModules(desktop);
    if (project_) useProject(desktop, *project_);
}

std::vector<AliasTarget> DesktopOptions::aliasTargets() const {
    // Quen starts the list, and a later alias of the same name replaces the target in place. So
    // --alias Quen=/d changes the first entry and keeps it first.
    std::vector<std::pair<std::string, AliasTarget>> named{{"Quen", defaultQuenDir()}};
    auto name = [&](const std::string& alias, const AliasTarget& target) {
        auto it = std::find_if(named.begin(), named.end(),
                               [&](const auto& n) { return sameName(n.first, alias); });
        if (it != named.end())
            it->second = target;
        else
            named.emplace_back(alias, target);
    };
    if (project_) {
        name(project_->name, project_->forms);
        for (const auto& [alias, target] : project_->aliases) name(alias, target);
    }
    for (const auto& [alias, target] : aliases_) name(alias, target);
    std::vector<AliasTarget> targets;
    std::vector<std::string> seen;  // a folder's path or a database's connection
    for (auto& [alias, target] : named) {
        const auto* database = std::get_if<DatabaseUrl>(&target);
        // Places are compared as text: two aliases for /d give one target, while /d and /d/ count
        // as two.
        std::string place = database ? database->connectionString()
                                     : std::get<std::filesystem::path>(target).string();
        if (std::find(seen.begin(), seen.end(), place) != seen.end()) continue;
        // The place is moved only after the search, and the targets can be moved out because named
        // is a local list.
        seen.push_back(std::move(place));
        targets.push_back(std::move(target));
    }
    return targets;
}

void DesktopOptions::setUp(Desktop& desktop) const {
    setUpModules(desktop);
    for (const auto& [name, target] : aliases_) desktop.setAlias(name, target);
}

}  // namespace quen
