#pragma once
// quen serve: serves a form to browsers until Ctrl+C.
#include <string>
#include <vector>

#include "app/cli/Command.h"
#include "app/cli/DesktopOptions.h"
#include "app/server/Serve.h"

namespace quen {

class ServeCommand : public Command {
  public:
    // "serve", or "design": the same with design mode for the tokened address.
    explicit ServeCommand(std::string name = "serve") : name_(std::move(name)) {}
    int run() override;

  protected:
    CLI::App* define(CLI::App& program) override;

  private:
    std::string name_;
    ServeOptions options_;
    // Read as text, so that a bad port is said in the words of the other bad values.
    std::string port_ = "0";
    std::vector<std::string> trustedProxies_;
    int historyDays_ = 0;
    DesktopOptions desktop_;
};

}  // namespace quen
