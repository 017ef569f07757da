#include "host/tables/MessageTable.h"

#include "host/core/Failure.h"
#include "host/tables/FieldType.h"
#include "host/tables/TCursor.h"

namespace quen {

namespace {

constexpr std::string_view kMessageTable = ":Quen:Message";
constexpr std::string_view kErrorIndex = "ErrorIndex";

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

}  // namespace

std::optional<MessageRow> findMessage(const TableContext& context, std::string_view dialogId,
                                      bool isError, std::int16_t errorId) {
    std::optional<MessageRow> row;
    TCursor messages;
    auto take = [&] {
        row = MessageRow{messages.field("DialogType").asString(),
                         messages.field("TitleText").asString(),
                         messages.field("MessageText").asString()};
    };
    messages.open(context, kMessageTable, isError ? kErrorIndex : std::string_view(), [&] {
        if (isError) {
            if (messages.locate("ErrorId", Value(errorId))) take();
        } else if (fits(messages.fieldInfo("DialogId").type, dialogId) &&
                   messages.locate("DialogId", Value(dialogId))) {
            take();
        }
    });
    messages.close();
    return row;
}

}  // namespace quen
