/*
 * Cuts instance names apart by plain text search, working on views of the caller's text and
 * copying only the result.
 */
#include "classform/InstanceName.h"

namespace quen::corvane {

namespace {

// Piece n (1-based) of text split at every sep; "" past the last piece.
std::string_view piece(std::string_view text, std::string_view sep, int n) {
    for (int i = 1; i < n; ++i) {
        std::size_t at = text.find(sep);
        if (at == std::string_view::npos) return {};
        text.remove_prefix(at + sep.size());
    }
    // When no sep is left, find gives npos and substr takes the whole rest.
    return text.substr(0, text.find(sep));
}

}  // namespace

std::string classPiece(std::string_view name) {
    if (name.empty() || name.front() != '_') return {};
    return std::string(piece(name, "_", 2));
}

std::string ownNamePiece(std::string_view name) {
    // "_DL_Home_City¬12" gives "Home": a further "_" ends piece 3 as well.
    return std::string(piece(piece(name, "_", 3), kTag, 1));
}

bool hasTag(std::string_view name) {
    return name.find(kTag) != std::string_view::npos;
}

std::string tagText(std::string_view name) {
    return std::string(piece(name, kTag, 2));
}

std::string untagged(std::string_view name) {
    return std::string(name.substr(0, name.find(kTag)));
}

}  // namespace quen::corvane
