// Moving between months and years: the two arrows, which step at the press and every
// 200 ms while held, and the pop-ups on the header texts year and month.
#include <algorithm>
#include <string>
#include <vector>

#include "datepicker/DateToolParts.h"
#include "datepicker/DateToolState.h"
#include "datepicker/StepBack.h"
#include "host/core/Failure.h"
#include "host/desktop/Desktop.h"
#include "host/desktop/Method.h"
#include "host/desktop/OpenForm.h"
#include "host/objects/BitmapObject.h"
#include "host/objects/Object.h"

namespace quen::almuth {

namespace {

constexpr int kRepeatMs = 200;
constexpr int kYearsBefore = 10;
constexpr int kYearsListed = 20;

// The arrows are unnamed in the design; each is the bitmap that shows its picture.
Object* findBitmap(const Object& within, const std::string& picture) {
    for (const auto& c : within.children()) {
        auto* bitmap = dynamic_cast<const BitmapObject*>(c.get());
        if (bitmap && bitmap->picture() == picture) return c.get();
        if (Object* deeper = findBitmap(*c, picture)) return deeper;
    }
    return nullptr;
}

Object& bitmapShowing(const Object& within, const std::string& picture) {
    if (Object* b = findBitmap(within, picture)) return *b;
    fail("the date tool has no bitmap showing " + picture);
}

// The grid is redrawn once, at the release; while the arrow is held only the header moves.
void bindArrow(Object& arrow, bool up) {
    arrow.bind("mouseDown", [step = Value(up)](Call& call) {
        call.direct("AddMonth", {step});
        call.desktop().setTimer(call.self(), kRepeatMs, true);
        return Value();
    });
    arrow.bind("timer", [step = Value(up)](Call& call) {
        call.direct("AddMonth", {step});
        return Value();
    });
    arrow.bind("mouseUp", [](Call& call) {
        call.desktop().killTimer(call.self());
        call.direct("DoBoxes", {});
        return Value();
    });
}

// Moves to a chosen year or month; the day falls to that month's last day where it is
// shorter, and where no day of it builds the date stays as it was.
void moveToMonth(Call& call, int year, int month) {
    auto& s = call.state<DateToolState>();
    auto built = buildSteppingBack(year, month, shownNumber(toolObject(call, "day")));
    if (!built) return;
    s.theDate = *built;
    Value date(s.theDate);
    call.direct("SetToday", {date});
    call.direct("DoBoxes", {});
}

Value yearPopup(Call& call) {
    int first = shownNumber(call.self()) - kYearsBefore;
    std::vector<std::string> years;
    for (int i = 0; i < kYearsListed; ++i) years.push_back(std::to_string(first + i));
    // The menu opens at the shown year, as a drop-down opens at its value.
    std::string picked = call.desktop().popupMenu(years, kYearsBefore + 1);
    if (picked.empty()) return Value();
    moveToMonth(call, Value(picked).asInt(), call.state<DateToolState>().myMonth);
    return Value();
}

Value monthPopup(Call& call) {
    const auto& s = call.state<DateToolState>();
    const auto& names = s.fullMonth;
    std::string picked = call.desktop().popupMenu({names.begin(), names.end()}, s.myMonth);
    if (picked.empty()) return Value();
    auto at = std::find(names.begin(), names.end(), picked);
    if (at == names.end()) fail("\"" + picked + "\" is not a month");
    moveToMonth(call, shownNumber(toolObject(call, "year")),
                static_cast<int>(at - names.begin()) + 1);
    return Value();
}

MethodFn showStatus(std::string text) {
    return [text = std::move(text)](Call& call) {
        call.desktop().setStatus(text);
        return Value();
    };
}

}  // namespace

void installNavigation(OpenForm& form) {
    Object& box = toolObject(form, "DATEBOX");
    bindArrow(bitmapShowing(box, "arrow-forward.svg"), true);
    bindArrow(bitmapShowing(box, "arrow-back.svg"), false);
    Object& year = toolObject(form, "year");
    year.bind("mouseDown", yearPopup);
    year.bind("mouseEnter", showStatus(" Click here to select year "));
    Object& month = toolObject(form, "month");
    month.bind("mouseDown", monthPopup);
    month.bind("mouseEnter", showStatus(" Click here to select month "));
}

}  // namespace quen::almuth
