// The hover box MBox: entering it shows AboutBox and a credit line; AboutBox tells more.

#include "datepicker/DateToolParts.h"
#include "host/desktop/Desktop.h"
#include "host/desktop/Method.h"
#include "host/desktop/OpenForm.h"
#include "host/objects/Object.h"

namespace quen::almuth {

namespace {

constexpr const char* kCreditLine = " Quen date picker ";
constexpr const char* kAboutTitle = "About DateTool";
constexpr const char* kAboutText = "Quen date picker";

}  // namespace

// Both objects are looked up while the form is being installed, so a design that lacks MBox or
// AboutBox fails here rather than at the first hover.
void installAbout(OpenForm& form) {
    Object& hover = toolObject(form, "MBox");
    hover.bind("mouseEnter", [](Call& call) {
        // Looked up by name through the call at each event, so the handler captures nothing and
        // works on the form it was called for.
        toolObject(call, "AboutBox").setVisible(true);
        call.desktop().setStatus(kCreditLine);
        return Value();
    });
    hover.bind("mouseExit", [](Call& call) {
        toolObject(call, "AboutBox").setVisible(false);
        return Value();
    });
    toolObject(form, "AboutBox").bind("mouseDown", [](Call& call) {
        call.desktop().dialog(DialogKind::Info, kAboutTitle, kAboutText);
        return Value();
    });
}

}  // namespace quen::almuth
