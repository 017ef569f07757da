/*
 * Shows a dialog described by a row of the desktop's message table and returns the answer as text.
 * The row is looked up by dialog id, error flag and error code; its type then selects the kind of
 * dialog and whether the pressed button is reported.
 */
#include "toollib/MessageService.h"

#include "host/core/Failure.h"
#include "host/desktop/Desktop.h"
#include "host/objects/Object.h"
#include "host/tables/MessageTable.h"

namespace quen {

namespace {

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

}  // namespace

std::string displayMessage(Desktop& desktop, std::string_view dialogId, bool isError,
                           std::int16_t errorId) {
    auto row = desktop.messageTable().find(desktop, dialogId, isError, errorId);
    if (!row) {
        // Only a missing ordinary message is reported on screen; a missing error message yields
        // just the empty text.
        if (!isError)
            desktop.dialog(DialogKind::Stop, "Message not found",
                           "The Dialog " + std::string(dialogId) + " Could not be found ");
        return "";
    }
    for (const auto& t : kTypeCodes) {
        if (t.code != row->type) continue;
        std::string answer = desktop.dialog(t.kind, row->title, row->text);
        // A "Q" row returns the pressed caption, while an "I" row returns the empty text whatever
        // was pressed.
        return t.answers ? answer : "";
    }
    // A type that matches no code shows no dialog at all.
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
