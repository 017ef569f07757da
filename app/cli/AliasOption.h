#pragma once
// --alias NAME=DIR|URL, given any number of times: the folders and databases that a
// command's aliases stand for.
#include <CLI/CLI.hpp>
#include <string>
#include <utility>
#include <vector>

#include "host/tables/AliasTarget.h"

namespace quen {

using Aliases = std::vector<std::pair<std::string, AliasTarget>>;

class AliasOption {
  public:
    void addTo(CLI::App& command);
    // The aliases given, in their order; throws BadValue for one that does not read.
    Aliases read() const;

  private:
    std::vector<std::string> specs_;
};

}  // namespace quen
