#pragma once
// quen user: adds, changes, marks as designers, lists and removes the people of a users file.
#include <string>

#include "app/cli/Command.h"

namespace quen {

// The users file quen user writes when none is named.
inline constexpr const char* kDefaultUsersFile = "quen-users.json";

class UserCommand : public Command {
  public:
    // quen user add asks for the person's password (twice, unseen, on a terminal; one line
    // of standard input otherwise) and stores its hash under the name, adding the person or
    // changing their password; --designer or --no-designer sets their mark. quen user set
    // changes the mark alone. quen user set and remove exit 1 when there is no one of that
    // name.
    int run() override;

  protected:
    CLI::App* define(CLI::App& program) override;

  private:
    CLI::App* add_ = nullptr;
    CLI::App* set_ = nullptr;
    CLI::App* remove_ = nullptr;
    CLI::App* list_ = nullptr;
    std::string name_;
    bool designer_ = false;
    bool notDesigner_ = false;
    std::string usersFile_ = kDefaultUsersFile;
};

}  // namespace quen
