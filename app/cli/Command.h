#pragma once
// A command of quen: the options it takes on the command line and what it does with them.
// main holds the table of commands and runs the one that the command line names.
#include <CLI/CLI.hpp>
#include <stdexcept>
#include <string>

namespace quen {

// A command line that the parser took but that cannot be run. It is said as the parser's
// own errors are, "quen COMMAND: ...", and ends the program with the status 2.
struct CommandLineError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A value the parser took but that does not hold.
struct BadValue : CommandLineError {
    BadValue(const std::string& option, const std::string& value, const std::string& why)
        : CommandLineError("bad value for " + option + ": " + value + " (" + why + ")") {}
};

class Command {
  public:
    Command() = default;
    Command(const Command&) = delete;
    Command& operator=(const Command&) = delete;
    virtual ~Command() = default;

    // Adds the command and its options to the program's parser, which fills the command's
    // members as it parses.
    void addTo(CLI::App& program) { parsed_ = define(program); }
    // Whether the command line named this command.
    bool chosen() const { return parsed_ != nullptr && parsed_->parsed(); }
    // Runs the command with what was parsed; returns the exit status. Throws
    // CommandLineError.
    virtual int run() = 0;

  protected:
    // Adds the command to program as a subcommand with its options and returns it.
    virtual CLI::App* define(CLI::App& program) = 0;

  private:
    CLI::App* parsed_ = nullptr;
};

}  // namespace quen
