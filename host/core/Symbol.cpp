#include "host/core/Symbol.h"

#include <deque>
#include <mutex>
#include <string>
#include <unordered_map>

#include "host/core/Name.h"

namespace quen {

namespace {

// One table for the process: symbols pass between desktops and threads. Spellings live in
// a deque so the views the map and name() hand out stay valid as it grows.
struct SymbolTable {
    std::mutex mutex;
    std::deque<std::string> spellings{""};
    std::unordered_map<std::string_view, std::uint32_t, NameHash, NameEqual> ids;
};

SymbolTable& table() {
    static SymbolTable t;
    return t;
}

}  // namespace

Symbol Symbol::of(std::string_view name) {
    SymbolTable& t = table();
    std::lock_guard lock(t.mutex);
    auto it = t.ids.find(name);
    if (it != t.ids.end()) return Symbol(it->second);
    auto id = static_cast<std::uint32_t>(t.spellings.size());
    t.ids.emplace(t.spellings.emplace_back(name), id);
    return Symbol(id);
}

Symbol Symbol::find(std::string_view name) {
    SymbolTable& t = table();
    std::lock_guard lock(t.mutex);
    auto it = t.ids.find(name);
    return it == t.ids.end() ? Symbol() : Symbol(it->second);
}

std::string_view Symbol::name() const {
    SymbolTable& t = table();
    std::lock_guard lock(t.mutex);
    return t.spellings[id_];
}

}  // namespace quen
