#pragma once
// The one exception type of the run time: what users, data and scripts get wrong.
#include <stdexcept>
#include <string>

namespace quen {

class Failure : public std::runtime_error {
  public:
    explicit Failure(const std::string& message) : std::runtime_error(message) {}
};

// Raises a Failure; the only place the run time throws one.
[[noreturn]] void fail(const std::string& message);

}  // namespace quen
