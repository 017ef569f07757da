#pragma once
// Writing a file so that a reader sees the old text or the new, never a part: the text goes
// to a temporary file in the same folder, which is then renamed over the old one.
#include <filesystem>
#include <string>

namespace quen {

// Replaces file's contents by text. With keepPrevious, the old file stays as "NAME~" (a
// file that was not there leaves none). Fails naming the file when the folder cannot be
// written; the old file is then as it was.
void writeFileAtomically(const std::filesystem::path& file, const std::string& text,
                         bool keepPrevious);

// A file's whole text; fails naming the file when it cannot be read.
std::string readWholeFile(const std::filesystem::path& file);

}  // namespace quen
