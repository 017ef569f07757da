#pragma once
// The arguments a caller lays out for a method call, on its stack up to four: a call
// allocates nothing for them. A braced list {a, b} makes each argument in place from what
// the caller wrote, so nothing is copied a second time.
#include <boost/container/small_vector.hpp>
#include <concepts>
#include <type_traits>
#include <utility>

#include "host/objects/Arg.h"
#include "host/objects/UIObject.h"

namespace quen {

class Args {
  public:
    Args() = default;
    template <class... A>
    requires(sizeof...(A) > 0 && (std::constructible_from<Arg, A&&> && ...) &&
             !(sizeof...(A) == 1 && (std::same_as<std::remove_cvref_t<A>, Args> && ...)))
        Args(A&&... a) {
        (items_.emplace_back(std::forward<A>(a)), ...);
    }

    operator ArgSpan() { return {items_.data(), items_.size()}; }

  private:
    boost::container::small_vector<Arg, 4> items_;
};

}  // namespace quen
