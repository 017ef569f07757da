/*
 * Takes a source folder and a Quen directory from the command line, settles where the tables go,
 * and hands all three to buildData, whose result is the exit status.
 */
#include "app/cli/BuildDataCommand.h"

#include <algorithm>
#include <filesystem>

#include "app/project/BuildData.h"
#include "host/core/Name.h"

namespace quen {

CLI::App* BuildDataCommand::define(CLI::App& program) {
    CLI::App* command = program.add_subcommand(
        "build-data", "Build a Quen directory: copy designs and pictures, build the tables");
    command->add_option("SOURCE_DATA_DIR", sourceDir_, "The data folder to build from")->required();
    command->add_option("QUEN_DIR", quenDir_, "The Quen directory to write")->required();
    aliases_.addTo(*command);
    command
        ->add_option("--into", into_,
                     "Build the tables into the alias NAME (a folder, or a database's "
                     "postgresql:// address, given with --alias) instead of QUEN_DIR")
        ->type_name("NAME");
    return command;
}

int BuildDataCommand::run() {
    const Aliases aliases = aliases_.read();
    AliasTarget tables = std::filesystem::path(quenDir_);
    if (!into_.empty()) {
        // The first --alias whose name matches wins, even one called Quen. With no match, Quen
        // still means QUEN_DIR, so tables keeps the value it began with; another name is refused,
        // so that a mistyped one does not build into QUEN_DIR unnoticed.
        auto named = std::find_if(aliases.begin(), aliases.end(),
                                  [&](const auto& a) { return sameName(a.first, into_); });
        if (named != aliases.end())
            tables = named->second;
        else if (!sameName(into_, "Quen"))
            throw BadValue("--into", into_, "no --alias names it");
    }
    return buildData(sourceDir_, quenDir_, tables);
}

}  // namespace quen
