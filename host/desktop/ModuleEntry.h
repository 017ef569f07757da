#pragma once
// The entry point of a module library, the shared library of a project's C++ methods that
// quen loads at start. Build it against the installed package (Quen::module) and end one
// of its files with
//
//     QUEN_MODULE_LIBRARY(registerModules)
//
// where registerModules(quen::Desktop&) adds the library's modules with addModule. quen
// first asks the library which interface it was built for and loads only its own.
#include "host/desktop/Desktop.h"

namespace quen {

// Raised whenever a change to the run time's classes would break a library built before it.
inline constexpr int kModuleInterface = 1;
inline constexpr const char* kModuleInterfaceSymbol = "quen_module_interface";
inline constexpr const char* kModuleRegisterSymbol = "quen_register_modules";

}  // namespace quen

#define QUEN_MODULE_LIBRARY(registerModules)                          \
    extern "C" int quen_module_interface() {                          \
        return ::quen::kModuleInterface;                              \
    }                                                                 \
    extern "C" void quen_register_modules(::quen::Desktop& desktop) { \
        registerModules(desktop);                                     \
    }
