/*
 * Defines the date tool's module, whose install function gives the form its state and then binds
 * each part's methods.
 */
#include "datepicker/Almuth.h"

#include <memory>

#include "datepicker/DateToolParts.h"
#include "datepicker/DateToolState.h"
#include "host/desktop/OpenForm.h"

namespace quen {

namespace {

void install(OpenForm& form) {
    // The bound methods reach this state through their call, so the form must own it before one
    // runs.
    form.setState(std::make_unique<almuth::DateToolState>());
    almuth::installCalendarBox(form);
    almuth::installNavigation(form);
    almuth::installDayPicking(form);
    almuth::installDayKeys(form);
    almuth::installStart(form);
    almuth::installAbout(form);
}

}  // namespace

ModuleDef almuthModule() {
    return {"Almuth", false, install};
}

}  // namespace quen
