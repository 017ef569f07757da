/*
 * Hands a desktop the modules linked into the program, one addModule call for each, adds the class
 * form hook, and points the alias Quen at the folder defaultQuenDir finds, which QUEN_DIR can
 * override.
 */
#include "app/project/ShippedModules.h"

#include "classform/Corvane.h"
#include "classform/Forwarding.h"
#include "datepicker/Almuth.h"
#include "demo/Pravel.h"
#include "example/ExampleModule.h"
#include "host/desktop/Desktop.h"
#include "listpicker/Brisel.h"
#include "toollib/Tesmid.h"

namespace quen {

void registerShippedModules(Desktop& desktop) {
    desktop.addModule(exampleModule());
    desktop.addModule(corvaneModule());
    addClassFormHook(desktop);
    desktop.addModule(almuthModule());
    desktop.addModule(briselModule());
    desktop.addModule(tesmidModule());
    desktop.addModule(pravelModule());
    desktop.setAlias("Quen", defaultQuenDir());
}

}  // namespace quen
