#pragma once
// The table ":Quen:Message": dialogs whose kind, title and text are rows, found by a text
// key or by a host error code, so that changing a question means editing a row.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "host/tables/TCursor.h"
#include "host/tables/TableContext.h"
#include "host/tables/TableName.h"

namespace quen {

struct MessageRow {
    std::string type;  // DialogType: Q, YNC, RC, ARI, I or S
    std::string title;
    std::string text;
};

// The look-ups of one run time. Each order's cursor stays open between look-ups, and the
// rows it found are kept while the table's name leads to the same file and nobody wrote to
// it: every look-up asks the file's change counter, so a row edited by anyone counts at the
// next look-up. An idle cursor holds none of the file's locks.
class MessageTable {
  public:
    // A dialog lookup (isError false) finds the first row, in the table's own order, whose
    // DialogId equals dialogId; an error lookup finds the first row, in the order of the index
    // "ErrorIndex", whose ErrorId equals errorId. Null when no row matches. Fails when the
    // table (or for an error lookup its index) cannot be opened.
    std::shared_ptr<const MessageRow> find(const TableContext& context, std::string_view dialogId,
                                           bool isError, std::int16_t errorId);

  private:
    // Where the table's name led when the cursor was opened.
    struct Place {
        std::uint64_t names = 0;  // the context's names version then
        std::filesystem::path dir;
        std::uint64_t listing = 0;  // the kept listing of dir the file was found in; 0: none
    };
    template <class Id>
    struct Lookup {
        TCursor cursor;
        Place place;
        std::map<Id, std::shared_ptr<const MessageRow>, std::less<>> rows;  // by the id asked
    };
    // The row for id, kept or found through the cursor by locate.
    template <class Id, class Key, class Locate>
    std::shared_ptr<const MessageRow> lookUp(Lookup<Id>& lookup, const TableContext& context,
                                             std::string_view index, const Key& id, Locate locate);
    // Where the table's name leads now; fails as opening the table would.
    Place resolve(const TableContext& context);
    // Whether the name still leads to the file it led to, known without looking for it again.
    bool stillAt(const Place& place, const TableContext& context);

    FolderListings folders_;
    Lookup<std::string> dialogs_;
    Lookup<std::int16_t> errors_;
};

}  // namespace quen
