#pragma once
// quen fmt: writes designs in their canonical text, or only says which are not.
#include <string>
#include <vector>

#include "app/cli/Command.h"
#include "app/cli/DesktopOptions.h"

namespace quen {

class FmtCommand : public Command {
  public:
    // Formats the named design files, or every design of the default alias's folder. With
    // --check writes nothing, names each file that is not canonical and exits 1 if one is
    // not; a file that cannot be read or is not JSON exits 2 with nothing written.
    int run() override;

  protected:
    CLI::App* define(CLI::App& program) override;

  private:
    std::vector<std::string> files_;
    bool check_ = false;
    DesktopOptions desktop_;
};

}  // namespace quen
