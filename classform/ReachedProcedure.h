#pragma once
// A class method's sv or gv is a direct call, which climbs from the running method's holder
// and most often reaches the class form's own procedure: then it goes to the registry
// without laying out a call. What the last climb found is kept for the object it started at,
// on the thread of that object's desktop, while nothing is bound, renamed, moved or ended.
#include <cstdint>

#include "host/desktop/Desktop.h"
#include "host/desktop/Method.h"
#include "host/objects/Object.h"

namespace quen::corvane {

template <class P>
class ReachedProcedure {
  public:
    // The procedure P that a direct call of name from the running method reaches; null when
    // the climb finds another method or none, and always while tracing, which shows every
    // call as it is made.
    static const P* from(const Call& call, const char* name) {
        if (kept_.from != &call.self() || kept_.at != Object::lookupGeneration()) [[unlikely]]
            climb(call, name);
        return call.desktop().tracing() ? nullptr : kept_.procedure;
    }

  private:
    [[gnu::noinline]] static void climb(const Call& call, const char* name) {
        FoundMethod found = findMethod(call.self(), MethodName::interned(name), true);
        kept_ = {&call.self(), Object::lookupGeneration(),
                 found.fn ? found.fn->template target<P>() : nullptr};
    }

    struct Kept {
        const Object* from = nullptr;
        std::uint64_t at = 0;
        const P* procedure = nullptr;
    };
    static inline constinit thread_local Kept kept_;
};

}  // namespace quen::corvane
