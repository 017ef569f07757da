#pragma once
// A per-instance variable's name as a class method gives it. One that a class method keeps
// carries its symbol, so reaching the variable it reached last is an integer compare; one
// given as text, a literal too, compares its text with the name reached last, which for a
// literal is a compare of a few bytes against constants.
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
    Symbol symbol;  // none for a name given as other text
};

}  // namespace quen::corvane
