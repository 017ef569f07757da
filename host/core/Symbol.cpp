#include "host/core/Symbol.h"

#include <array>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "host/core/Name.h"

namespace quen {

namespace {

using Ids = std::unordered_map<std::string_view, std::uint32_t, NameHash, NameEqual>;

// One table for the process: symbols pass between desktops and threads. Spellings live in
// a deque, so the views handed out stay valid as it grows.
struct SymbolTable {
    std::mutex mutex;
    std::deque<std::string> spellings{""};  // by id; id 0 is no name
    Ids ids;
};

SymbolTable& table() {
    static SymbolTable t;
    return t;
}

// What this thread has learnt from the table: a call by name takes no lock once its
// thread has met the name. Names are never dropped, so nothing here goes stale.
struct Seen {
    Ids ids;
    std::vector<const std::string*> spellings;  // by id; null where not yet met
};

thread_local Seen seen;

std::uint32_t remember(const std::string& spelling, std::uint32_t id) {
    seen.ids.emplace(spelling, id);
    if (seen.spellings.size() <= id) seen.spellings.resize(id + 1);
    seen.spellings[id] = &spelling;
    return id;
}

}  // namespace

void Symbol::keep(AtAddress& kept, const char* name, std::uint32_t id) {
    std::size_t size = std::strlen(name);
    if (id == 0 || size > sizeof kept.text) return;
    std::memcpy(kept.text, name, size);
    kept.at = name;
    kept.id = id;
    kept.size = static_cast<std::uint32_t>(size);
}

Symbol Symbol::of(std::string_view name) {
    if (Symbol s = find(name)) return s;
    SymbolTable& t = table();
    std::lock_guard lock(t.mutex);
    // Another thread may have interned it since this one looked.
    if (auto it = t.ids.find(name); it != t.ids.end())
        return Symbol(remember(t.spellings[it->second], it->second));
    auto id = static_cast<std::uint32_t>(t.spellings.size());
    const std::string& spelling = t.spellings.emplace_back(name);
    t.ids.emplace(spelling, id);
    return Symbol(remember(spelling, id));
}

Symbol Symbol::find(std::string_view name) {
    if (auto it = seen.ids.find(name); it != seen.ids.end()) return Symbol(it->second);
    SymbolTable& t = table();
    std::lock_guard lock(t.mutex);
    auto it = t.ids.find(name);
    return it == t.ids.end() ? Symbol() : Symbol(remember(t.spellings[it->second], it->second));
}

Symbol Symbol::ofAndKeep(const char* name) {
    Symbol s = of(std::string_view(name));
    keep(keptAt(name), name, s.id_);
    return s;
}

Symbol Symbol::findAndKeep(const char* name) {
    Symbol s = find(std::string_view(name));
    keep(keptAt(name), name, s.id_);
    return s;
}

std::string_view Symbol::name() const {
    if (id_ == 0) return {};
    if (id_ < seen.spellings.size() && seen.spellings[id_]) return *seen.spellings[id_];
    SymbolTable& t = table();
    std::lock_guard lock(t.mutex);
    return *seen.spellings[remember(t.spellings[id_], id_)];
}

}  // namespace quen
