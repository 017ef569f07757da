#include "toollib/DateRoutines.h"

#include "host/core/Clock.h"
#include "host/core/Dates.h"
#include "host/core/Failure.h"
#include "host/desktop/Desktop.h"
#include "host/desktop/Form.h"
#include "host/objects/Object.h"

namespace quen {

namespace {

constexpr const char* kDateToolTitle = "DateTool";
// The bare name: the host's rule for names without an alias decides where it is found.
constexpr const char* kLibraryDateToolModule = "Almuth";

}  // namespace

Date getDropDate(Desktop& desktop, const Value& start, std::string_view module) {
    const Date startDate = start.isBlank() ? desktop.clock().today() : start.asDate();
    Form tool;
    if (!tool.attach(desktop, kDateToolTitle)) {
        tool.open(desktop, module);
        if (!tool.attach(desktop, kDateToolTitle))
            fail("the module \"" + std::string(module) + "\" opened no form titled \"" +
                 kDateToolTitle + "\"");
    }
    Value startValue(startDate);
    tool.call("StartDate", {startValue});
    // Hidden before the answer is read: an answer that is no date still hides the tool.
    try {
        Value picked = tool.wait();
        tool.hide();
        return picked.asDate();
    } catch (const Failure&) {
        return startDate;
    }
}

void bindDateRoutines(Object& library) {
    library.bind("GetDropDate", [](Call& call) {
        return Value(getDropDate(call.desktop(), call.value(0), kLibraryDateToolModule));
    });
}

}  // namespace quen
