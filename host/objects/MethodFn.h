#pragma once
// A method bound to an object: the call gives it its holder, the run time and arguments.
#include <functional>
#include <string>
#include <string_view>

#include "host/core/Forward.h"
#include "host/core/Symbol.h"
#include "host/core/Value.h"

namespace quen {

using MethodFn = std::function<Value(Call&)>;

// The name a call asks for, given as text or as a symbol: look-ups compare the symbol,
// messages and traces show the spelling. A name given as text is looked up, not interned:
// a name that nothing ever bound has no symbol and is held by nothing. One written as a C
// string, as a literal is, finds its symbol again by the text's address.
struct MethodName {
    MethodName(Symbol s) : MethodName(s, s.name()) {}
    MethodName(Symbol s, std::string_view shown) : symbol(s), spelling(shown) {}
    MethodName(std::string_view s) : symbol(Symbol::find(s)), spelling(s) {}
    MethodName(const char* s) : symbol(Symbol::find(s)), spelling(s) {}
    MethodName(const std::string& s) : MethodName(std::string_view(s)) {}
    // A name interned now, for a hot path to keep and call by: spelling must outlive it.
    static MethodName interned(std::string_view spelling) {
        return {Symbol::of(spelling), spelling};
    }

    Symbol symbol;
    std::string_view spelling;
};

}  // namespace quen
