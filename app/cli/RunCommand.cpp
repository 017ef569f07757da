/*
 * Plays one scenario script on a fresh desktop and prints its transcript lines to standard output.
 * An unreadable script or a failed desktop setup exits 2 before play; a ScriptError or Failure
 * from building or playing the script exits 1.
 */
#include "app/cli/RunCommand.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "app/script/Script.h"
#include "host/core/Clock.h"
#include "host/core/Failure.h"
#include "host/desktop/Desktop.h"

namespace quen {

CLI::App* RunCommand::define(CLI::App& program) {
    CLI::App* run = program.add_subcommand("run", "Play a scenario script and print what it shows");
    run->add_flag("--trace", trace_, "Also print every method call and event");
    desktop_.addTo(*run);
    run->add_option("SCRIPT", script_, "The scenario script to play")->required();
    return run;
}

int RunCommand::run() {
    desktop_.read("run");
    // A folder opens as a stream that reads as empty: it would play as a script of nothing.
    std::error_code ec;
    // With ec given, a missing path does not throw but answers false, and the open below reports
    // it.
    if (std::filesystem::is_directory(script_, ec)) {
        std::cerr << "quen run: the script " << script_ << " is a folder, not a file\n";
        return 2;
    }
    std::ifstream in(script_);
    if (!in) {
        std::cerr << "quen run: cannot read the script " << script_ << "\n";
        return 2;
    }
    std::stringstream text;
    text << in.rdbuf();
    // Declared before the desktop that is given it, so it is destroyed after it.
    ManualClock clock;
    Desktop desktop(clock);
    try {
        desktop_.setUp(desktop);
    } catch (const Failure& f) {
        std::cerr << "quen run: " << f.what() << "\n";
        return 2;
    }
    desktop.setTrace(trace_);
    desktop.transcript().setSink([](const std::string& line) { std::cout << line << "\n"; });
    try {
        Script script(text.str(), script_);
        script.play(desktop);
    } catch (const ScriptError& e) {
        // Puts the transcript out ahead of the error when both streams share a terminal.
        std::cout.flush();
        std::cerr << e.what() << "\n";
        return 1;
    } catch (const Failure& f) {
        std::cout.flush();
        // A ScriptError is printed as it stands; a Failure gets the script's path here.
        std::cerr << script_ << ": " << f.what() << "\n";
        return 1;
    }
    return 0;
}

}  // namespace quen
