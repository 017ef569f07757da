#pragma once
// The instance naming contract between user forms and the class form:
// "_<Class>_<Name>" before registration and "_<Class>_<Name>¬<handle>" after it.
#include <string>
#include <string_view>

namespace quen::corvane {

// The registration tag character, U+00AC, as names hold it (UTF-8).
inline constexpr std::string_view kTag = "\xC2\xAC";

// The class piece: piece 2 of the name split at every "_"; "" when the name does not
// begin with "_".
std::string classPiece(std::string_view name);
// The own name: piece 3 up to its first tag character; "" when the name has no piece 3.
std::string ownNamePiece(std::string_view name);
bool hasTag(std::string_view name);
// The handle text: what stands between the first tag character and the second one, or the
// end of the name. Only meaningful when hasTag(name).
std::string tagText(std::string_view name);
// The name cut back to the text before its first tag character.
std::string untagged(std::string_view name);

}  // namespace quen::corvane
