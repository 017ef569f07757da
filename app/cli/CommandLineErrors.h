#pragma once
// The command-line parser's failures in the words and the style of the program's own
// messages: lower case, naming what was wrong ("unexpected argument b.quen").
#include <CLI/Error.hpp>
#include <string>

namespace quen {

std::string commandLineMessage(const CLI::ParseError& error);

}  // namespace quen
