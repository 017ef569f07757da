#include "host/tables/MessageTable.h"

#include <optional>

#include "host/core/Failure.h"
#include "host/tables/FieldType.h"

namespace quen {

namespace {

constexpr std::string_view kMessageTable = ":Quen:Message";
constexpr std::string_view kErrorIndex = "ErrorIndex";
// Ids come from methods, and a method may make up any number of them: beyond this many the
// kept rows start again, so that they never grow without end.
constexpr std::size_t kKeptRows = 256;

// Whether the field can hold the id: one longer than it holds is simply not found, where a
// locate would refuse it.
bool fits(const FieldType& type, std::string_view id) {
    try {
        toFieldValue(type, Value(id));
        return true;
    } catch (const Failure&) {
        return false;
    }
}

// The current record's dialog.
std::shared_ptr<const MessageRow> rowOf(TCursor& messages) {
    return std::make_shared<const MessageRow>(MessageRow{messages.field("DialogType").asString(),
                                                         messages.field("TitleText").asString(),
                                                         messages.field("MessageText").asString()});
}

}  // namespace

MessageTable::Place MessageTable::resolve(const TableContext& context) {
    std::optional<std::uint64_t> names = context.namesVersion();
    TablePath path = resolveTable(context, kMessageTable, &folders_);
    // Kept only with a version to tell when the name may lead elsewhere, and only for a file,
    // whose listing tells that it is still the same table.
    if (!names || path.database) return {};
    return {*names, context.resolveName(kMessageTable).first, path.listing};
}

bool MessageTable::stillAt(const Place& place, const TableContext& context) {
    if (place.listing == 0 || context.namesVersion() != place.names) return false;
    // The name resolves to the same directory, and a name is found in a listing that stayed
    // the same as it was found before.
    folders_.entries(place.dir, kMessageTable);
    return folders_.serial(place.dir) == place.listing;
}

template <class Id, class Key, class Locate>
std::shared_ptr<const MessageRow> MessageTable::lookUp(Lookup<Id>& lookup,
                                                       const TableContext& context,
                                                       std::string_view index, const Key& id,
                                                       Locate locate) {
    TCursor& cursor = lookup.cursor;
    if (cursor.isOpen() && stillAt(lookup.place, context) && !cursor.mayHaveChanged(true)) {
        if (auto kept = lookup.rows.find(id); kept != lookup.rows.end()) return kept->second;
        // The locate reads the file's counter again, in the same read as the row: when it
        // moved meanwhile the rows kept before are of another state of the table.
        std::uint64_t seen = cursor.changes();
        auto row = locate();
        if (cursor.changes() == seen) {
            if (lookup.rows.size() >= kKeptRows) lookup.rows.clear();
            lookup.rows.emplace(Id(id), row);
            return row;
        }
    }
    // A new file, or one written to since: opened again, as the schema may have changed too,
    // with the rows found before forgotten.
    lookup.rows.clear();
    lookup.place = resolve(context);
    std::shared_ptr<const MessageRow> row;
    cursor.open(context, kMessageTable, index, [&] { row = locate(); });
    lookup.rows.emplace(Id(id), row);
    return row;
}

std::shared_ptr<const MessageRow> MessageTable::find(const TableContext& context,
                                                     std::string_view dialogId, bool isError,
                                                     std::int16_t errorId) {
    if (isError)
        return lookUp(errors_, context, kErrorIndex, errorId,
                      [&]() -> std::shared_ptr<const MessageRow> {
                          if (!errors_.cursor.locate("ErrorId", Value(errorId))) return nullptr;
                          return rowOf(errors_.cursor);
                      });
    return lookUp(dialogs_, context, {}, dialogId, [&]() -> std::shared_ptr<const MessageRow> {
        TCursor& messages = dialogs_.cursor;
        if (!fits(messages.fieldInfo("DialogId").type, dialogId) ||
            !messages.locate("DialogId", Value(dialogId)))
            return nullptr;
        return rowOf(messages);
    });
}

}  // namespace quen
