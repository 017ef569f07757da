#pragma once
// The one exception type of the run time: what users, data and scripts get wrong.
#include <stdexcept>
#include <string>

namespace quen {

class Failure : public std::runtime_error {
  public:
    explicit Failure(const std::string& message, int code = 0)
        : std::runtime_error(message), code_(code) {}
    // The host error code a person is shown the failure under (a store that cannot be
    // written, a record another user holds), or 0 for none.
    int code() const { return code_; }

  private:
    int code_;
};

// Raises a Failure; the only place the run time throws one.
[[noreturn]] void fail(const std::string& message);
// Raises a Failure that a person is shown under the host error code.
[[noreturn]] void fail(int code, const std::string& message);

}  // namespace quen
