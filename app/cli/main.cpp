// quen: plays scenario scripts, serves forms to the browser, checks designs, builds the
// Quen directory.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "app/check/Check.h"
#include "app/check/DesignSchema.h"
#include "app/cli/UserCommand.h"
#include "app/project/BuildData.h"
#include "app/project/NewProject.h"
#include "app/project/Project.h"
#include "app/project/Resources.h"
#include "app/project/ShippedModules.h"
#include "app/script/Script.h"
#include "app/server/Serve.h"
#include "host/core/Clock.h"
#include "host/core/Failure.h"
#include "host/core/Name.h"
#include "host/desktop/Desktop.h"
#include "host/tables/AliasTarget.h"

namespace {

using Aliases = std::vector<std::pair<std::string, quen::AliasTarget>>;

// A value the parser took but that does not hold; reported like the parser's own errors.
struct BadValue : std::runtime_error {
    BadValue(const std::string& option, const std::string& value, const std::string& why)
        : std::runtime_error("bad value for " + option + ": " + value + " (" + why + ")") {}
};

Aliases parseAliases(const std::vector<std::string>& specs) {
    Aliases aliases;
    for (const auto& spec : specs) {
        auto eq = spec.find('=');
        std::string shown = quen::DatabaseUrl::redact(spec);
        if (eq == std::string::npos || eq == 0 || eq + 1 == spec.size())
            throw BadValue("--alias", shown, "an alias is NAME=DIR or NAME=postgresql://...");
        try {
            aliases.emplace_back(spec.substr(0, eq), quen::readAliasTarget(spec.substr(eq + 1)));
        } catch (const quen::Failure& f) {
            throw BadValue("--alias", shown, f.what());
        }
    }
    return aliases;
}

// A password inside a URL is used, but anyone who can list the processes or read the
// project sees it.
void warnOfPasswords(const std::string& command, const Aliases& aliases,
                     const std::optional<quen::Project>& project) {
    auto warn = [&](const std::string& name, const quen::AliasTarget& target) {
        const auto* database = std::get_if<quen::DatabaseUrl>(&target);
        if (!database || !database->hasInlinePassword()) return;
        std::cerr << "quen" << command << ": warning: the alias " << name << " ("
                  << database->redacted()
                  << ") holds a password, which others may see; PGPASSWORD, or a password "
                     "file named by PGPASSFILE or passfile=, keeps it out of sight\n";
    };
    if (project)
        for (const auto& [name, target] : project->aliases) warn(name, target);
    for (const auto& [name, target] : aliases) warn(name, target);
}

int parsePort(const std::string& text) {
    if (text.empty() || text.size() > 5 ||
        text.find_first_not_of("0123456789") != std::string::npos || std::stoi(text) > 65535)
        throw BadValue("--port", text, "a port is a number from 0 to 65535");
    return std::stoi(text);
}

void addAliasOption(CLI::App& command, std::vector<std::string>& aliases) {
    command
        .add_option("--alias", aliases,
                    "Let the alias NAME stand for the folder DIR, or for a PostgreSQL database "
                    "(NAME=postgresql://[user@][host][:port][/dbname][?keyword=value...]); "
                    "Quen=DIR replaces the Quen directory. May be given more than once.")
        ->type_name("NAME=DIR|URL")
        ->allow_extra_args(false);
}

void addProjectOption(CLI::App& command, std::string& project) {
    command
        .add_option("--project", project,
                    "Use the project in DIR (its quen.json): its forms, module libraries and "
                    "aliases; without it, a quen.json in the current folder is used")
        ->type_name("DIR");
}

// The shipped modules, then the project's aliases and module libraries, then the aliases
// given on the command line, which override both.
void setUpDesktop(quen::Desktop& desktop, const std::optional<quen::Project>& project,
                  const Aliases& aliases) {
    quen::registerShippedModules(desktop);
    if (project) quen::useProject(desktop, *project);
    for (const auto& [name, dir] : aliases) desktop.setAlias(name, dir);
}

int runScript(const std::string& file, bool trace, const std::optional<quen::Project>& project,
              const Aliases& aliases) {
    // A folder opens as a stream that reads as empty: it would play as a script of nothing.
    std::error_code ec;
    if (std::filesystem::is_directory(file, ec)) {
        std::cerr << "quen run: the script " << file << " is a folder, not a file\n";
        return 2;
    }
    std::ifstream in(file);
    if (!in) {
        std::cerr << "quen run: cannot read the script " << file << "\n";
        return 2;
    }
    std::stringstream text;
    text << in.rdbuf();
    quen::ManualClock clock;
    quen::Desktop desktop(clock);
    try {
        setUpDesktop(desktop, project, aliases);
    } catch (const quen::Failure& f) {
        std::cerr << "quen run: " << f.what() << "\n";
        return 2;
    }
    desktop.setTrace(trace);
    desktop.transcript().setSink([](const std::string& line) { std::cout << line << "\n"; });
    try {
        quen::Script script(text.str(), file);
        script.play(desktop);
    } catch (const quen::ScriptError& e) {
        std::cout.flush();
        std::cerr << e.what() << "\n";
        return 1;
    } catch (const quen::Failure& f) {
        std::cout.flush();
        std::cerr << file << ": " << f.what() << "\n";
        return 1;
    }
    return 0;
}

// Checks the named designs (modules, as ":Alias:Name" or by name in the default alias's
// folder, or files), or every design of the default alias's folder.
int runCheck(const std::vector<std::string>& names, const std::optional<quen::Project>& project,
             const Aliases& aliases) {
    quen::ManualClock clock;
    quen::Desktop desktop(clock);
    try {
        setUpDesktop(desktop, project, aliases);
        std::vector<std::filesystem::path> files;
        for (const auto& n : names) {
            std::error_code ec;
            if (std::filesystem::is_regular_file(n, ec)) {
                files.push_back(n);
                continue;
            }
            const auto [dir, name] = desktop.resolveName(n);
            std::vector<std::filesystem::path> all = quen::designFiles(dir);
            auto it = std::find_if(all.begin(), all.end(), [&name = name](const auto& f) {
                return quen::sameName(f.stem().string(), name);
            });
            if (it == all.end()) {
                std::cerr << "quen check: no design " << n << " in " << dir.string() << "\n";
                return 2;
            }
            files.push_back(*it);
        }
        if (names.empty()) files = quen::designFiles(desktop.aliasDir(desktop.defaultAlias()));
        const quen::DesignSchema schema(quen::designSchemaFile());
        bool errors = false;
        for (const auto& f : quen::checkDesigns(desktop, schema, files)) {
            std::cout << f.file << ":" << f.line << ":" << f.column << ": " << f.path << ": "
                      << quen::severityName(f.severity) << ": " << f.message << "\n";
            errors = errors || f.severity == quen::Severity::Error;
        }
        return errors ? 1 : 0;
    } catch (const quen::Failure& f) {
        std::cerr << "quen check: " << f.what() << "\n";
        return 2;
    }
}

int writeProject(const std::string& dir, const std::string& name) {
    try {
        quen::newProject(dir, name);
    } catch (const quen::Failure& f) {
        std::cerr << "quen new: " << f.what() << "\n";
        return 2;
    } catch (const std::filesystem::filesystem_error& e) {
        std::cerr << "quen new: " << e.what() << "\n";
        return 1;
    }
    // Where this quen is installed, if it is: the prefix its CMake package lies in.
    const std::filesystem::path prefix = quen::installPrefix();
    std::cout << "quen new: wrote the project " << dir << "\n"
              << "Build its module library, then play its script there:\n"
              << "  cmake -S " << dir << " -B " << dir
              << "/build -DCMAKE_PREFIX_PATH=" << (prefix.empty() ? "PREFIX" : prefix.string())
              << "\n"
              << "  cmake --build " << dir << "/build\n"
              << "  cd " << dir << " && quen run greeter.quen\n";
    return 0;
}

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

    std::vector<std::string> aliasSpecs;
    std::string projectDir;

    CLI::App* run = app.add_subcommand("run", "Play a scenario script and print what it shows");
    std::string script;
    bool trace = false;
    run->add_flag("--trace", trace, "Also print every method call and event");
    addAliasOption(*run, aliasSpecs);
    addProjectOption(*run, projectDir);
    run->add_option("SCRIPT", script, "The scenario script to play")->required();

    CLI::App* serve = app.add_subcommand("serve", "Serve a form to the browser until Ctrl+C");
    quen::ServeOptions serveOptions;
    std::string port = "0";
    serve->add_option("MODULE", serveOptions.module,
                      "The module to open; the project's \"open\" form, or the demonstration "
                      "form Pravel, when none is named");
    serve->add_option("--port", port, "The port to listen on; 0 takes a free one")
        ->type_name("N")
        ->capture_default_str();
    serve
        ->add_option("--host", serveOptions.host,
                     "The address to listen on; beyond loopback it needs --users and TLS, or "
                     "--insecure")
        ->type_name("H")
        ->capture_default_str();
    serve
        ->add_option("--max-sessions", serveOptions.maxSessions,
                     "How many browser sessions may be open at once; more are refused")
        ->type_name("N")
        ->check(CLI::Range(1, 100000))
        ->capture_default_str();
    serve
        ->add_option("--idle-minutes", serveOptions.idleMinutes,
                     "A session without input for this long is ended, its forms closed")
        ->type_name("M")
        ->check(CLI::Range(1, 10 * 365 * 24 * 60))
        ->capture_default_str();
    serve
        ->add_option("--users", serveOptions.usersFile,
                     "Admit the people of FILE (made by 'quen user add') through a login page; "
                     "without it the printed address's token admits, as one shared person")
        ->type_name("FILE");
    CLI::Option* tlsCert =
        serve
            ->add_option("--tls-cert", serveOptions.tlsCertificate,
                         "Speak HTTPS with the certificate chain in FILE (PEM), TLS 1.2 or later")
            ->type_name("FILE");
    CLI::Option* tlsKey =
        serve
            ->add_option("--tls-key", serveOptions.tlsKey,
                         "The private key of the --tls-cert certificate, in FILE (PEM, no "
                         "passphrase)")
            ->type_name("FILE");
    tlsCert->needs(tlsKey);
    tlsKey->needs(tlsCert);
    serve->add_flag("--insecure", serveOptions.insecure,
                    "Listen beyond loopback without --users or TLS all the same, with a warning");
    addAliasOption(*serve, aliasSpecs);
    addProjectOption(*serve, projectDir);

    CLI::App* check = app.add_subcommand(
        "check",
        "Find faults in designs before anyone opens them, against the design schema and the "
        "class form; exits 1 on an error");
    std::vector<std::string> designs;
    addAliasOption(*check, aliasSpecs);
    addProjectOption(*check, projectDir);
    check->add_option("DESIGN", designs,
                      "A module (\":Alias:Name\", or a name in the project's forms or the Quen "
                      "directory) or a design file; every design there when none is named");

    CLI::App* newCommand = app.add_subcommand(
        "new", "Write a small project to start from: two forms, a module, a script, a build");
    std::string newDir;
    std::string newName;
    newCommand->add_option("DIR", newDir, "The folder to write; it must not exist or be empty")
        ->required();
    newCommand
        ->add_option("--name", newName,
                     "The project's name, the alias of its forms; the folder's name when not "
                     "given")
        ->type_name("NAME");

    CLI::App* buildData = app.add_subcommand(
        "build-data", "Build a Quen directory: copy designs and pictures, build the tables");
    std::string sourceDir;
    std::string quenDir;
    buildData->add_option("SOURCE_DATA_DIR", sourceDir, "The data folder to build from")
        ->required();
    buildData->add_option("QUEN_DIR", quenDir, "The Quen directory to write")->required();
    std::string into;
    addAliasOption(*buildData, aliasSpecs);
    buildData
        ->add_option("--into", into,
                     "Build the tables into the alias NAME (a folder, or a database's "
                     "postgresql:// address, given with --alias) instead of QUEN_DIR")
        ->type_name("NAME");

    CLI::App* user = app.add_subcommand(
        "user", "Add, change or remove the people whom 'quen serve --users' admits");
    user->require_subcommand(1);
    std::string userName;
    std::string usersFile = quen::kDefaultUsersFile;
    CLI::App* userAdd = user->add_subcommand(
        "add",
        "Add a person, or change their password: it is asked for twice, unseen, on a "
        "terminal, and read as one line of standard input otherwise");
    CLI::App* userRemove = user->add_subcommand("remove", "Remove a person");
    for (CLI::App* c : {userAdd, userRemove}) {
        c->add_option("NAME", userName,
                      "The person's name: at most 64 bytes, no control characters, no spaces "
                      "at either end")
            ->required();
        c->add_option("--users", usersFile,
                      "The users file: names with password hashes, never passwords")
            ->type_name("FILE")
            ->capture_default_str();
    }

    // Listed with the others, but taken before parsing: its word is a command's name,
    // which the parser would run.
    CLI::App* help = app.add_subcommand("help", "Print the help of a command, or this help");
    help->add_option("COMMAND", "The command to explain");

    // A first word that names no command is reported as such, rather than as an extra
    // argument.
    const std::vector<CLI::App*> commands{run, serve, check, newCommand, buildData, user, help};
    auto known = [&](const std::string& name) {
        return std::any_of(commands.begin(), commands.end(),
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
        Aliases aliases = parseAliases(aliasSpecs);
        if (*newCommand) return writeProject(newDir, newName);
        if (*buildData) {
            quen::AliasTarget tables = std::filesystem::path(quenDir);
            if (!into.empty()) {
                auto named = std::find_if(aliases.begin(), aliases.end(), [&](const auto& a) {
                    return quen::sameName(a.first, into);
                });
                if (named != aliases.end())
                    tables = named->second;
                else if (!quen::sameName(into, "Quen"))
                    throw BadValue("--into", into, "no --alias names it");
            }
            return quen::buildData(sourceDir, quenDir, tables);
        }
        if (*userAdd) return quen::addUser(userName, usersFile);
        if (*userRemove) return quen::removeUser(userName, usersFile);
        std::optional<quen::Project> project;
        try {
            project = quen::findProject(projectDir);
        } catch (const quen::Failure& f) {
            std::cerr << "quen" << command << ": " << f.what() << "\n";
            return 2;
        }
        warnOfPasswords(command, aliases, project);
        if (*run) return runScript(script, trace, project, aliases);
        if (*check) return runCheck(designs, project, aliases);
        if (*serve) {
            serveOptions.port = parsePort(port);
            if (serveOptions.module.empty() && project) serveOptions.module = project->open;
            serveOptions.aliases = aliases;
            return quen::runServe(
                serveOptions, [&](quen::Desktop& desktop) { setUpDesktop(desktop, project, {}); });
        }
        std::cerr << app.help();
        return 2;
    } catch (const CLI::Success& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        std::cerr << "quen" << command << ": " << e.what() << "\nRun 'quen help" << command
                  << "' for the options.\n";
        return 2;
    } catch (const BadValue& e) {
        std::cerr << "quen" << command << ": " << e.what() << "\n";
        return 2;
    }
}
