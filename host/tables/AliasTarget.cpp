/*
 * Sorts alias text into a database URL or a folder path; an absolute path replaces base when the
 * two are joined.
 */
#include "host/tables/AliasTarget.h"

namespace quen {

AliasTarget readAliasTarget(std::string_view text, const std::filesystem::path& base) {
    if (DatabaseUrl::names(text)) return DatabaseUrl::parse(text);
    if (base.empty()) return std::filesystem::path(text);
    return (base / text).lexically_normal();
}

}  // namespace quen
