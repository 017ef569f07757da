#include "app/project/ModuleLibrary.h"

#include <dlfcn.h>

#include <memory>
#include <string>

#include "host/core/Failure.h"
#include "host/core/Quoted.h"
#include "host/desktop/ModuleEntry.h"

namespace quen {

namespace {

struct Unload {
    void operator()(void* handle) const { dlclose(handle); }
};

}  // namespace

void loadModuleLibrary(Desktop& desktop, const std::filesystem::path& file) {
    const std::string named = "the module library " + inQuotes(file.string());
    // Every symbol is bound now, so that one the run time lacks is reported here, naming
    // the library, rather than as a crash at the first call.
    std::unique_ptr<void, Unload> handle(dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL));
    if (!handle) fail(named + " cannot be loaded: " + dlerror());
    auto entry = [&](const char* symbol) {
        void* found = dlsym(handle.get(), symbol);
        if (!found)
            fail(named + " has no entry point " + symbol +
                 "; a module library ends one of its files with QUEN_MODULE_LIBRARY(...)");
        return found;
    };
    auto interface = reinterpret_cast<int (*)()>(entry(kModuleInterfaceSymbol));
    if (int built = interface(); built != kModuleInterface)
        fail(named + " was built for module interface " + std::to_string(built) +
             ", but this quen loads interface " + std::to_string(kModuleInterface) +
             "; rebuild it against this Quen");
    auto registerModules = reinterpret_cast<void (*)(Desktop&)>(entry(kModuleRegisterSymbol));
    registerModules(desktop);
    // The desktop now holds methods whose code lies in the library.
    handle.release();
}

}  // namespace quen
