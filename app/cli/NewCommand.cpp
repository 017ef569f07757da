#include "app/cli/NewCommand.h"

#include <filesystem>
#include <iostream>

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
    try {
        newProject(dir_, name_);
    } catch (const Failure& f) {
        std::cerr << "quen new: " << f.what() << "\n";
        return 2;
    } catch (const std::filesystem::filesystem_error& e) {
        std::cerr << "quen new: " << e.what() << "\n";
        return 1;
    }
    // Where this quen is installed, if it is: the prefix its CMake package lies in.
    const std::filesystem::path prefix = installPrefix();
    std::cout << "quen new: wrote the project " << dir_ << "\n"
              << "Build its module library, then play its script there:\n"
              << "  cmake -S " << dir_ << " -B " << dir_
              << "/build -DCMAKE_PREFIX_PATH=" << (prefix.empty() ? "PREFIX" : prefix.string())
              << "\n"
              << "  cmake --build " << dir_ << "/build\n"
              << "  cd " << dir_ << " && quen run greeter.quen\n";
    return 0;
}

}  // namespace quen
