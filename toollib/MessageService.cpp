#include "toollib/MessageService.h"

#include "host/core/Failure.h"
#include "host/desktop/Desktop.h"
#include "host/objects/Object.h"
#include "host/tables/FieldType.h"
#include "host/tables/TCursor.h"

namespace quen {

namespace {

constexpr std::string_view kMessageTable = ":Quen:Message";
constexpr std::string_view kErrorIndex = "ErrorIndex";

struct TypeCode {
    std::string_view code;
    DialogKind kind;
    bool answers;  // whether the pressed button's caption is the result
};

// Tested in this order; the first code equal to the row's DialogType wins.
constexpr TypeCode kTypeCodes[] = {
    {"Q", DialogKind::Question, true},     {"YNC", DialogKind::YesNoCancel, true},
    {"RC", DialogKind::RetryCancel, true}, {"ARI", DialogKind::AbortRetryIgnore, true},
    {"I", DialogKind::Info, false},        {"S", DialogKind::Stop, false},
};

// Whether the field can hold the id: one longer than it holds is simply not found, and
// reported, where a locate would refuse it.
bool fits(const FieldType& type, std::string_view id) {
    try {
        toFieldValue(type, Value(id));
        return true;
    } catch (const Failure&) {
        return false;
    }
}

}  // namespace

std::string displayMessage(Desktop& desktop, std::string_view dialogId, bool isError,
                           std::int16_t errorId) {
    std::string type, title, text;
    bool found = false;
    {
        TCursor messages;
        auto take = [&] {
            found = true;
            type = messages.field("DialogType").asString();
            title = messages.field("TitleText").asString();
            text = messages.field("MessageText").asString();
        };
        messages.open(desktop, kMessageTable, isError ? kErrorIndex : std::string_view(), [&] {
            if (isError) {
                if (messages.locate("ErrorId", Value(errorId))) take();
            } else if (fits(messages.fieldInfo("DialogId").type, dialogId) &&
                       messages.locate("DialogId", Value(dialogId))) {
                take();
            }
        });
        messages.close();  // nothing of the table is locked while a dialog waits
    }
    if (!found) {
        if (!isError)
            desktop.dialog(DialogKind::Stop, "Message not found",
                           "The Dialog " + std::string(dialogId) + " Could not be found ");
        return "";
    }
    for (const auto& t : kTypeCodes) {
        if (t.code != type) continue;
        std::string answer = desktop.dialog(t.kind, title, text);
        return t.answers ? answer : "";
    }
    return "";
}

void bindMessageService(Object& library) {
    library.bind("DisplayMessage", [](Call& call) {
        if (call.argCount() != 3)
            fail("DisplayMessage takes a dialog id, an error flag and an error code, not " +
                 std::to_string(call.argCount()) + " arguments");
        return Value(displayMessage(call.desktop(), call.value(0).asString(),
                                    call.value(1).asLogical(), call.value(2).asSmallInt()));
    });
}

}  // namespace quen
