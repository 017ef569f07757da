#pragma once
// A method name interned once: every spelling of a name in any letter case gets the same
// small id, so a look-up compares integers instead of hashing and folding text.
#include <cstdint>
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

    std::uint32_t id() const { return id_; }
    explicit operator bool() const { return id_ != 0; }
    // The spelling the name was first interned with; "" for no name.
    std::string_view name() const;

    friend bool operator==(Symbol a, Symbol b) { return a.id_ == b.id_; }
    friend auto operator<=>(Symbol a, Symbol b) { return a.id_ <=> b.id_; }

  private:
    explicit Symbol(std::uint32_t id) : id_(id) {}
    std::uint32_t id_ = 0;
};

}  // namespace quen

template <>
struct std::hash<quen::Symbol> {
    std::size_t operator()(quen::Symbol s) const noexcept { return s.id(); }
};
