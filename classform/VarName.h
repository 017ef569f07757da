#pragma once
// A per-instance variable's name as a class method gives it. One that a class method keeps
// carries its symbol, so reaching the variable it reached last is an integer compare.
#include <string>
#include <string_view>

#include "host/core/Symbol.h"

namespace quen::corvane {

struct VarName {
    VarName(std::string_view t) : text(t) {}
    VarName(const char* t) : text(t) {}
    VarName(const std::string& t) : text(t) {}
    // A name interned now, for a class method to keep: text must outlive it.
    static VarName interned(std::string_view t) {
        VarName v(t);
        v.symbol = Symbol::of(t);
        return v;
    }

    std::string_view text;
    Symbol symbol;  // none for a name given only as text
};

}  // namespace quen::corvane
