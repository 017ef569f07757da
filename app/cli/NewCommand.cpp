/*
 * Declares the new subcommand, and on running it hands the folder and the optional name to
 * newProject, then prints the commands that build and test the result. The report uses the name
 * newProject returns, as the one given may be empty. Nothing goes to standard output unless the
 * project was written.
 */
#include "app/cli/NewCommand.h"

#include <filesystem>
#include <iostream>
#include <string>

#include "app/project/NewProject.h"
#include "app/project/Resources.h"
#include "host/core/Failure.h"

namespace quen {

CLI::App* NewCommand::define(CLI::App& program) {
    CLI::App* command = program.add_subcommand(
        "new", "Write a small project to start from: two forms, a module, a script, a build");
    command->add_option("DIR", dir_, "The folder to write; it must not exist or be empty")
        ->required();
    command
        ->add_option("--name", name_,
                     "The project's name, the alias of its forms; the folder's name when not "
                     "given")
        ->type_name("NAME");
    return command;
}

int NewCommand::run() {
    std::string written;
    try {
        written = newProject(dir_, name_);
    } catch (const Failure& f) {
        std::cerr << "quen new: " << f.what() << "\n";
        // Exit 2 marks a Failure and exit 1 a file system error, so scripts can tell them apart.
        return 2;
    } catch (const std::filesystem::filesystem_error& e) {
        std::cerr << "quen new: " << e.what() << "\n";
        return 1;
    }
    const std::filesystem::path prefix = packagePrefix();
    std::cout << "quen new: wrote the project " << written << " in " << dir_ << "\n";
    // Only a name taken from the folder is compared; the path is normalized first, so
    // demo/../my-app counts as my-app.
    if (name_.empty() && written != std::filesystem::absolute(dir_).lexically_normal().filename())
        std::cout << "It is named " << written
                  << " after its folder, as a name holds only letters, digits and \"_\"; "
                     "--name gives another.\n";
    // Without a known prefix the command shows the word PREFIX for the reader to replace.
    std::cout << "Build its module library, then play its script as its test:\n"
              << "  cmake -S " << dir_ << " -B " << dir_
              << "/build -DCMAKE_PREFIX_PATH=" << (prefix.empty() ? "PREFIX" : prefix.string())
              << "\n"
              << "  cmake --build " << dir_ << "/build\n"
              << "  ctest --test-dir " << dir_ << "/build\n";
    return 0;
}

}  // namespace quen
