#pragma once
// A per-instance store: entries keyed by an instance's handle text and a variable name,
// both compared without regard to letter case. The two parts are kept apart, so handle 1
// with "2x" and handle 12 with "x" are two entries, and a handle's entries are cleared
// without touching those of handles whose text merely begins with the same digits.
#include <atomic>
#include <boost/unordered/unordered_flat_map.hpp>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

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

    // Where a handle's entries are, as a caller keeps it between look-ups: it holds while
    // the store neither gains nor loses a handle.
    struct Kept {
        const InstanceStore* store = nullptr;
        std::uint64_t layout = 0;
        Vars* vars = nullptr;
    };

    // The handle's entries, or null when it has none; through kept when that still holds.
    Vars* entries(std::string_view handle, Kept& kept) {
        if (kept.store != this || kept.layout != layout_) {
            auto h = byHandle_.find(handle);
            kept = {this, layout_, h == byHandle_.end() ? nullptr : &h->second};
        }
        return kept.vars;
    }
    // The handle's entries, made empty first when it has none.
    Vars& entriesMade(std::string_view handle, Kept& kept) {
        if (Vars* v = entries(handle, kept)) return *v;
        Vars& made = byHandle_.try_emplace(std::string(handle)).first->second;
        layout_ = nextStoreLayout();
        kept = {this, layout_, &made};
        return made;
    }

    // The entry, or null when there is none.
    T* find(std::string_view handle, std::string_view name) {
        Kept once;
        return find(entries(handle, once), name);
    }
    static T* find(Vars* vars, std::string_view name) {
        if (!vars) return nullptr;
        auto v = vars->find(name);
        return v == vars->end() ? nullptr : &v->second;
    }

    // The entry, made empty first when there is none.
    T& slot(std::string_view handle, std::string_view name) {
        Kept once;
        return slot(entriesMade(handle, once), name);
    }
    static T& slot(Vars& vars, std::string_view name) {
        auto v = vars.find(name);
        if (v == vars.end()) v = vars.try_emplace(std::string(name)).first;
        return v->second;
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
    std::unordered_map<std::string, Vars, NameHash, NameEqual> byHandle_;
    std::uint64_t layout_ = nextStoreLayout();
};

}  // namespace quen::corvane
