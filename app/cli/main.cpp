// quen: plays scenario scripts, serves forms to the browser, checks designs, builds the
// Quen directory. This is the table of its commands and the dispatch to the one named;
// each command's options and work live with the command.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <iostream>
#include <string>
#include <vector>

#include "app/cli/BuildDataCommand.h"
#include "app/cli/CheckCommand.h"
#include "app/cli/Command.h"
#include "app/cli/CommandLineErrors.h"
#include "app/cli/FmtCommand.h"
#include "app/cli/HistoryCommand.h"
#include "app/cli/NewCommand.h"
#include "app/cli/RunCommand.h"
#include "app/cli/ServeCommand.h"
#include "app/cli/UserCommand.h"
#include "app/project/Resources.h"

namespace {

std::string versionText() {
    return "quen " QUEN_VERSION "\npage: " + quen::webDir().string() +
           "\nQuen directory: " + quen::defaultQuenDir().string() +
           "\ndesign schema: " + quen::designSchemaFile().string();
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app(
        "Plays scenario scripts over forms, serves forms to the browser and checks "
        "their designs.",
        "quen");
    app.set_version_flag("--version", versionText,
                         "Print the version and where the page, the Quen directory "
                         "and the design schema were found, and exit");
    app.set_help_flag("-h,--help", "Print this help and exit");
    app.footer(
        "Run 'quen help COMMAND' (or 'quen COMMAND --help') for a command's options.\n"
        "The page, the Quen directory and the design schema are found beside the program or\n"
        "in the prefix it is installed in; QUEN_WEB_DIR, QUEN_DIR and QUEN_DESIGN_SCHEMA in\n"
        "the environment name others.");

    quen::RunCommand run;
    quen::ServeCommand serve;
    quen::ServeCommand design("design");
    quen::CheckCommand check;
    quen::FmtCommand fmt;
    quen::NewCommand newCommand;
    quen::BuildDataCommand buildData;
    quen::UserCommand user;
    quen::HistoryCommand history;
    const std::vector<quen::Command*> commands{&run,        &serve,     &design, &check,  &fmt,
                                               &newCommand, &buildData, &user,   &history};
    for (quen::Command* command : commands) command->addTo(app);
    // Listed with the others, but taken before parsing: its word is a command's name,
    // which the parser would run.
    CLI::App* help = app.add_subcommand("help", "Print the help of a command, or this help");
    help->add_option("COMMAND", "The command to explain");

    // A first word that names no command is reported as such, rather than as an extra
    // argument.
    auto known = [&](const std::string& name) {
        const auto listed = app.get_subcommands({});
        return std::any_of(listed.begin(), listed.end(),
                           [&](const CLI::App* c) { return c->get_name() == name; });
    };
    auto unknown = [](const std::string& name) {
        std::cerr << "quen: unknown command " << name << "; 'quen --help' lists the commands\n";
        return 2;
    };
    if (argc < 2) {
        std::cerr << app.help();
        return 2;
    }
    std::string first = argv[1];
    if (!first.starts_with("-") && !known(first)) return unknown(first);
    if (first == "help") {
        if (argc == 2) {
            std::cout << app.help();
            return 0;
        }
        if (argc > 3) {
            std::cerr << "quen help: names one command\n";
            return 2;
        }
        if (!known(argv[2])) return unknown(argv[2]);
        std::cout << app.get_subcommand(argv[2])->help("quen");
        return 0;
    }
    // Errors name the command they were made in, e.g. "quen serve: ...".
    const std::string command = first.starts_with("-") ? "" : " " + first;

    try {
        app.parse(argc, argv);
        for (quen::Command* c : commands)
            if (c->chosen()) return c->run();
        std::cerr << app.help();
        return 2;
    } catch (const CLI::Success& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        std::cerr << "quen" << command << ": " << quen::commandLineMessage(e) << "; 'quen help"
                  << command << "' lists the options\n";
        return 2;
    } catch (const quen::CommandLineError& e) {
        std::cerr << "quen" << command << ": " << e.what() << "\n";
        return 2;
    }
}
