#pragma once
// A per-instance store: entries keyed by an instance's handle text and a variable name,
// both compared without regard to letter case. The two parts are kept apart, so handle 1
// with "2x" and handle 12 with "x" are two entries, and a handle's entries are cleared
// without touching those of handles whose text merely begins with the same digits.
#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>

#include "host/core/Name.h"

namespace quen::corvane {

template <class T>
class InstanceStore {
  public:
    // The entry, or null when there is none.
    T* find(std::string_view handle, std::string_view name) {
        auto h = byHandle_.find(handle);
        if (h == byHandle_.end()) return nullptr;
        auto v = h->second.find(name);
        return v == h->second.end() ? nullptr : &v->second;
    }

    // The entry, made empty first when there is none.
    T& slot(std::string_view handle, std::string_view name) {
        auto h = byHandle_.find(handle);
        if (h == byHandle_.end()) h = byHandle_.try_emplace(std::string(handle)).first;
        auto v = h->second.find(name);
        if (v == h->second.end()) v = h->second.try_emplace(std::string(name)).first;
        return v->second;
    }

    // Removes every entry of exactly this handle.
    void removeHandle(std::string_view handle) {
        auto h = byHandle_.find(handle);
        if (h != byHandle_.end()) byHandle_.erase(h);
    }

    std::size_t size() const {
        std::size_t n = 0;
        for (const auto& [_, vars] : byHandle_) n += vars.size();
        return n;
    }

  private:
    using Vars = std::unordered_map<std::string, T, NameHash, NameEqual>;
    std::unordered_map<std::string, Vars, NameHash, NameEqual> byHandle_;
};

}  // namespace quen::corvane
