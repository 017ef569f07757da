#pragma once
// quen fmt: design files rewritten in their canonical text, or only compared with it.
#include <filesystem>
#include <vector>

namespace quen {

class DesignKeyOrder;

// The files whose text is not canonical, in the order given. Unless checkOnly, each of them
// is rewritten (atomically) in canonical text. Fails naming the first file that cannot be
// read or is not JSON, before any is written.
std::vector<std::filesystem::path> formatDesigns(const std::vector<std::filesystem::path>& files,
                                                 const DesignKeyOrder& order, bool checkOnly);

}  // namespace quen
