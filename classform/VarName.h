#pragma once
// A per-instance variable's name as a class method gives it. One that a class method keeps,
// or writes as a literal, carries its symbol, so reaching the variable it reached last is an
// integer compare; a literal is interned at its first use and found again by its address.
#include <string>
#include <string_view>

#include "host/core/Symbol.h"

namespace quen::corvane {

struct VarName {
    VarName(std::string_view t) : text(t) {}
    VarName(const char* t) : text(t), symbol(Symbol::of(t)) {}
    VarName(const std::string& t) : text(t) {}
    // A name interned now, for a class method to keep: text must outlive it.
    static VarName interned(std::string_view t) {
        VarName v(t);
        v.symbol = Symbol::of(t);
        return v;
    }

    std::string_view text;
    Symbol symbol;  // none for a name given as other text
};

}  // namespace quen::corvane
