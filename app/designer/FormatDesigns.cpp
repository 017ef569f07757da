/*
 * Works in two passes: the first holds in memory each text that differs from what parsing and
 * rewriting it gives, the second writes them unless only checking.
 */
#include "app/designer/FormatDesigns.h"

#include <string>
#include <utility>

#include "app/designer/AtomicFile.h"
#include "app/designer/DesignWriter.h"

namespace quen {

std::vector<std::filesystem::path> formatDesigns(const std::vector<std::filesystem::path>& files,
                                                 const DesignKeyOrder& order, bool checkOnly) {
    std::vector<std::pair<std::filesystem::path, std::string>> changed;
    for (const auto& file : files) {
        std::string text = readWholeFile(file);
        std::string canonical = writeDesign(readDesignText(text, "design " + file.string()), order);
        // Whole texts are compared, so a file with the same values but other spacing counts as
        // changed.
        if (canonical != text) changed.emplace_back(file, std::move(canonical));
    }
    std::vector<std::filesystem::path> out;
    for (auto& [file, text] : changed) {
        if (!checkOnly) writeFileAtomically(file, text, false);
        out.push_back(file);
    }
    return out;
}

}  // namespace quen
