#pragma once
// A per-instance store: entries keyed by an instance's handle text and a variable name,
// both compared without regard to letter case. The two parts are kept apart, so handle 1
// with "2x" and handle 12 with "x" are two entries, and a handle's entries are cleared
// without touching those of handles whose text merely begins with the same digits.
#include <atomic>
#include <boost/unordered/unordered_flat_map.hpp>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>

#include "classform/VarName.h"
#include "host/core/Name.h"

namespace quen::corvane {

// Every store's changes of which handles it holds draw from one count, so that what was
// kept from one store never passes for another's that took its place in memory.
inline std::uint64_t nextStoreLayout() {
    static std::atomic<std::uint64_t> layouts{0};
    return layouts.fetch_add(1, std::memory_order_relaxed) + 1;
}

template <class T>
class InstanceStore {
  public:
    // Open addressing: a look-up of a variable costs a hash and a compare, no division.
    using Vars = boost::unordered_flat_map<std::string, T, NameHash, NameEqual>;

    // Where a handle's entries are, and the entry last reached through them under the name
    // with that symbol or spelt exactly so, as a caller keeps them between look-ups: they hold
    // while the store gains or loses neither a handle nor an entry.
    struct Kept {
        const InstanceStore* store = nullptr;
        std::uint64_t layout = 0;
        Vars* vars = nullptr;
        Symbol lastSymbol;
        std::string lastName;
        T* last = nullptr;

        bool reachedLast(const VarName& name) const {
            if (!last) return false;
            // Names that share a symbol differ at most in letter case, as the store ignores; the
            // same text names the same entry whichever way it was reached. The length is the
            // asked name's, so a literal's compare is a few words against constants.
            if (name.symbol) return name.symbol == lastSymbol;
            const std::size_t size = name.text.size();
            return lastName.size() == size &&
                   std::memcmp(lastName.data(), name.text.data(), size) == 0;
        }
    };

    // The entry, or null when there is none; through kept when that still holds.
    T* find(std::string_view handle, const VarName& name, Kept& kept) {
        if (reachedAgain(name, kept)) [[likely]]
            return kept.last;
        return findAnew(handle, name, kept);
    }
    T* find(std::string_view handle, const VarName& name) {
        Kept once;
        return find(handle, name, once);
    }

    // The entry, made empty first when there is none; through kept when that still holds.
    T& slot(std::string_view handle, const VarName& name, Kept& kept) {
        if (reachedAgain(name, kept)) [[likely]]
            return *kept.last;
        return slotAnew(handle, name, kept);
    }
    T& slot(std::string_view handle, const VarName& name) {
        Kept once;
        return slot(handle, name, once);
    }

    // Removes every entry of exactly this handle.
    void removeHandle(std::string_view handle) {
        auto h = byHandle_.find(handle);
        if (h == byHandle_.end()) return;
        byHandle_.erase(h);
        layout_ = nextStoreLayout();
    }

    std::size_t size() const {
        std::size_t n = 0;
        for (const auto& [_, vars] : byHandle_) n += vars.size();
        return n;
    }

  private:
    // The entry kept last, when it still holds and is the one named.
    bool reachedAgain(const VarName& name, const Kept& kept) const {
        return kept.store == this && kept.layout == layout_ && kept.reachedLast(name);
    }
    // find and slot when what was kept does not reach the entry: looked up, then kept.
    // The name comes by value, so that the caller's stays its own and a literal's length and
    // text stay known in the caller's code.
    [[gnu::noinline]] T* findAnew(std::string_view handle, VarName name, Kept& kept) {
        Vars* vars = entries(handle, kept);
        if (!vars) return nullptr;
        if (kept.reachedLast(name)) return kept.last;
        auto v = vars->find(name.text);
        return v == vars->end() ? nullptr : keepLast(kept, name, v->second);
    }
    [[gnu::noinline]] T& slotAnew(std::string_view handle, VarName name, Kept& kept) {
        Vars& vars = entriesMade(handle, kept);
        if (kept.reachedLast(name)) return *kept.last;
        auto v = vars.find(name.text);
        if (v == vars.end()) {
            v = vars.try_emplace(std::string(name.text)).first;
            // The table may have moved its entries: only what kept holds is known to be good.
            layout_ = nextStoreLayout();
            kept.layout = layout_;
        }
        return *keepLast(kept, name, v->second);
    }

    // The handle's entries, or null when it has none; through kept when that still holds.
    Vars* entries(std::string_view handle, Kept& kept) {
        if (kept.store != this || kept.layout != layout_) {
            auto h = byHandle_.find(handle);
            kept.store = this;
            kept.layout = layout_;
            kept.vars = h == byHandle_.end() ? nullptr : &h->second;
            kept.last = nullptr;
        }
        return kept.vars;
    }
    // The handle's entries, made empty first when it has none.
    Vars& entriesMade(std::string_view handle, Kept& kept) {
        if (Vars* v = entries(handle, kept)) return *v;
        Vars& made = byHandle_.try_emplace(std::string(handle)).first->second;
        layout_ = nextStoreLayout();
        kept.layout = layout_;
        kept.vars = &made;
        return made;
    }
    static T* keepLast(Kept& kept, const VarName& name, T& entry) {
        // Both ways of naming it, so that the next name reaches it by either.
        kept.lastSymbol = name.symbol ? name.symbol : Symbol::find(name.text);
        kept.lastName = name.text;
        kept.last = &entry;
        return &entry;
    }

    std::unordered_map<std::string, Vars, NameHash, NameEqual> byHandle_;
    std::uint64_t layout_ = nextStoreLayout();
};

}  // namespace quen::corvane
