#pragma once
// quen history: prints the history of a table's records, or of one record, as rows of
// readable columns; with --install, makes a database table record other programs' changes too.
#include <string>

#include "app/cli/Command.h"
#include "app/cli/DesktopOptions.h"

namespace quen {

class HistoryCommand : public Command {
  public:
    // Exits 1 when the table cannot be opened or its history read, 2 on a key it cannot hold.
    int run() override;

  protected:
    CLI::App* define(CLI::App& program) override;

  private:
    DesktopOptions desktop_;
    std::string table_;
    std::string key_;
    bool install_ = false;
};

}  // namespace quen
