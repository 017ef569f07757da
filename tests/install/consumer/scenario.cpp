// A module's test in C++ on the installed package: a desktop of its own on a manual clock,
// the shipped modules, the Quen directory named on the command line, and scenario text
// played on it. A check that holds plays through; one that does not throws ScriptError
// naming its line.
#include <iostream>

#include "app/project/ShippedModules.h"
#include "app/script/Script.h"
#include "host/core/Clock.h"
#include "host/desktop/Desktop.h"

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    quen::ManualClock clock;
    quen::Desktop desktop(clock);
    quen::registerShippedModules(desktop);
    desktop.setAlias("Quen", argv[1]);
    quen::Script("open Example\nexpect form \"Example\" shown\n", "example").play(desktop);
    try {
        quen::Script("# a check that fails\nexpect form \"Nowhere\" shown\n", "failing")
            .play(desktop);
    } catch (const quen::ScriptError& e) {
        std::cout << "played example; " << e.what() << "\n";
        return 0;
    }
    return 1;
}
