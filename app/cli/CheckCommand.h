#pragma once
// quen check: finds the faults of designs against the design schema and the class form.
#include <string>
#include <vector>

#include "app/cli/Command.h"
#include "app/cli/DesktopOptions.h"

namespace quen {

class CheckCommand : public Command {
  public:
    // Checks the named designs (modules, as ":Alias:Name" or by name in the default alias's
    // folder, or files), or every design of the default alias's folder. Exits 1 on an
    // error.
    int run() override;

  protected:
    CLI::App* define(CLI::App& program) override;

  private:
    std::vector<std::string> designs_;
    DesktopOptions desktop_;
};

}  // namespace quen
