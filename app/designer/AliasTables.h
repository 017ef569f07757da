#pragma once
// The tables a desktop's aliases hold, with the columns of each, for a designer to bind
// fields and table frames to: read from the stores themselves, a folder's table files or a
// database's tables.
#include <map>
#include <string>
#include <vector>

namespace quen {

class Desktop;

// Each table of each alias of the desktop by ":Alias:Name", with its columns in field
// order. An alias whose store cannot be read offers no tables, and neither does a file
// that is no table (the cursor refuses it).
std::map<std::string, std::vector<std::string>> aliasTables(Desktop& desktop);

}  // namespace quen
