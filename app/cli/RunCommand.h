#pragma once
// quen run: plays a scenario script on a desktop and prints what it shows.
#include <string>

#include "app/cli/Command.h"
#include "app/cli/DesktopOptions.h"

namespace quen {

class RunCommand : public Command {
  public:
    int run() override;

  protected:
    CLI::App* define(CLI::App& program) override;

  private:
    std::string script_;
    bool trace_ = false;
    DesktopOptions desktop_;
};

}  // namespace quen
