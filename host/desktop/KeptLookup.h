#pragma once
// What one call site found when it last looked a name up, climbing from the object it started
// at: good while the name, that object and the look-up generation stay the same. A site that
// runs often keeps one, and a repeat call then compares three words and runs the method.
#include <cstdint>

#include "host/desktop/Desktop.h"
#include "host/desktop/Method.h"
#include "host/objects/Object.h"

namespace quen {

class KeptLookup {
  public:
    FoundMethod find(Object& start, const MethodName& name) {
        if (from_ != &start || name_ != name.symbol || at_ != Object::lookupGeneration())
            [[unlikely]]
            lookAgain(start, name);
        return found_;
    }

    // Looks name up on start, then on each container up to the form, through what was kept;
    // runs the holder's method. Fails when nothing holds it.
    Value call(Desktop& desktop, Object& start, const MethodName& name, ArgSpan args,
               CallKind kind) {
        FoundMethod found = find(start, name);
        if (!found.fn || desktop.tracing()) [[unlikely]]
            return runFound(desktop, start, name, args, kind, found);
        return runMethod(desktop, found, args);
    }

  private:
    void lookAgain(Object& start, const MethodName& name);

    const Object* from_ = nullptr;
    Symbol name_;
    std::uint64_t at_ = 0;
    FoundMethod found_;
};

}  // namespace quen
