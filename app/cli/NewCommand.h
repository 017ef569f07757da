#pragma once
// quen new: writes a small project to start from and says how to build and play it.
#include <string>

#include "app/cli/Command.h"

namespace quen {

class NewCommand : public Command {
  public:
    int run() override;

  protected:
    CLI::App* define(CLI::App& program) override;

  private:
    std::string dir_;
    std::string name_;
};

}  // namespace quen
