#pragma once
// A method name interned once: every spelling of a name in any letter case gets the same
// small id, so a look-up compares integers instead of hashing and folding text.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string_view>

namespace quen {

class Symbol {
  public:
    Symbol() = default;  // no name: nothing is bound under it
    // The name's symbol, interning it on first use.
    static Symbol of(std::string_view name);
    // The name's symbol when it was interned already, otherwise no name: a look-up by a
    // name that nothing ever bound leaves the table as it was.
    static Symbol find(std::string_view name);
    // The same for a name written as a C string, as code names a method or a variable by a
    // literal: the symbol is kept by the text's address on this thread, so the next call from
    // that place compares the text instead of hashing it.
    static Symbol of(const char* name) {
        if (auto id = keptFor(name)) [[likely]]
            return Symbol(id);
        return ofAndKeep(name);
    }
    static Symbol find(const char* name) {
        if (auto id = keptFor(name)) [[likely]]
            return Symbol(id);
        return findAndKeep(name);
    }

    std::uint32_t id() const { return id_; }
    explicit operator bool() const { return id_ != 0; }
    // The spelling the name was first interned with; "" for no name.
    std::string_view name() const;

    friend bool operator==(Symbol a, Symbol b) { return a.id_ == b.id_; }
    friend auto operator<=>(Symbol a, Symbol b) { return a.id_ <=> b.id_; }

  private:
    explicit Symbol(std::uint32_t id) : id_(id) {}

    // Symbols found for names given as C strings, by the strings' addresses. A literal keeps
    // its address and its text; a buffer at that address may hold another text later, so the
    // text is compared too. Longer names are not kept.
    struct AtAddress {
        const char* at = nullptr;
        std::uint32_t id = 0;
        std::uint32_t size = 0;
        char text[16] = {};
    };
    static constexpr std::size_t kAddresses = 64;
    static constinit thread_local std::array<AtAddress, kAddresses> atAddress_;
    static AtAddress& keptAt(const char* name) {
        auto p = reinterpret_cast<std::uintptr_t>(name);
        return atAddress_[(p ^ (p >> 6)) % kAddresses];
    }
    // The id kept for the text at name; 0 when none is.
    static std::uint32_t keptFor(const char* name) {
        const AtAddress& kept = keptAt(name);
        // A literal's length is known where it is written, and so is its compare.
        std::size_t size = std::strlen(name);
        return kept.at == name && kept.size == size && std::memcmp(kept.text, name, size) == 0
                   ? kept.id
                   : 0;
    }
    static Symbol ofAndKeep(const char* name);
    static Symbol findAndKeep(const char* name);
    static void keep(AtAddress& kept, const char* name, std::uint32_t id);

    std::uint32_t id_ = 0;
};

// Defined here, not in one file: code that sees the definition reaches the table directly,
// where a declaration alone goes through the thread-local wrapper, which the sanitizers'
// builds leave unresolved.
inline constinit thread_local std::array<Symbol::AtAddress, Symbol::kAddresses>
    Symbol::atAddress_{};

}  // namespace quen

template <>
struct std::hash<quen::Symbol> {
    std::size_t operator()(quen::Symbol s) const noexcept { return s.id(); }
};
