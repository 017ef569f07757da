// Opens a shipped form from the Quen directory named on the command line.
#include <iostream>

#include "app/project/ShippedModules.h"
#include "host/core/Clock.h"
#include "host/desktop/Desktop.h"

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    quen::ManualClock clock;
    quen::Desktop desktop(clock);
    quen::registerShippedModules(desktop);
    desktop.setAlias("Quen", argv[1]);
    desktop.openForm("Example");
    std::cout << "opened Example\n";
    return 0;
}
