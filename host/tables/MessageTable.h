#pragma once
// The table ":Quen:Message": dialogs whose kind, title and text are rows, found by a text
// key or by a host error code, so that changing a question means editing a row.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "host/tables/TableContext.h"

namespace quen {

struct MessageRow {
    std::string type;  // DialogType: Q, YNC, RC, ARI, I or S
    std::string title;
    std::string text;
};

// A dialog lookup (isError false) finds the first row, in the table's own order, whose
// DialogId equals dialogId; an error lookup finds the first row, in the order of the index
// "ErrorIndex", whose ErrorId equals errorId. Nothing when no row matches. The table is
// opened afresh and closed before this returns, so nothing of it stays locked while a dialog
// waits. Fails when the table (or for an error lookup its index) cannot be opened.
std::optional<MessageRow> findMessage(const TableContext& context, std::string_view dialogId,
                                      bool isError, std::int16_t errorId);

}  // namespace quen
