#pragma once
// quen build-data: builds a Quen directory from a data folder, its tables in the directory
// or in a database.
#include <string>

#include "app/cli/AliasOption.h"
#include "app/cli/Command.h"

namespace quen {

class BuildDataCommand : public Command {
  public:
    int run() override;

  protected:
    CLI::App* define(CLI::App& program) override;

  private:
    std::string sourceDir_;
    std::string quenDir_;
    AliasOption aliases_;
    std::string into_;
};

}  // namespace quen
