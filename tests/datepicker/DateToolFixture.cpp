/*
 * Drives the date tool in two ways: start calls StartDate from C++ and does not wait, while the
 * caller form's Pick button calls it and then stays in wait until a day is picked. Both attach to
 * a tool that is already open before they open one, so a test can start it again and again. tool,
 * object and state look things up anew at each call and fail when the tool or the object is not
 * there. shows builds on them: it works out the expected header and grid from the date alone and
 * collects every difference.
 */
#include "tests/datepicker/DateToolFixture.h"

#include <chrono>

#include "datepicker/DateToolParts.h"
#include "host/core/Dates.h"
#include "host/core/Failure.h"
#include "host/desktop/Desktop.h"
#include "host/desktop/Form.h"
#include "host/desktop/OpenForm.h"
#include "host/objects/Object.h"

namespace quen::testing {

namespace {

// The caller: type a date into start, push Pick, and the picked date lands in result.
constexpr const char* kCallerDesign = R"({"title": "Caller", "page": {"w": 4000, "h": 2000,
  "children": [
    {"type": "field", "name": "start", "x": 100, "y": 100, "w": 1500, "h": 300},
    {"type": "button", "name": "Pick", "x": 1800, "y": 100, "w": 900, "h": 400, "text": "Pick"},
    {"type": "text", "name": "result", "x": 100, "y": 600, "w": 2000, "h": 300, "text": "none"}]}})";

void installCaller(OpenForm& form) {
    form.root().find("Pick")->bind("pushButton", [](Call& call) {
        Desktop& d = call.desktop();
        Object& start = *call.form().root().find("start");
        Object& result = *call.form().root().find("result");
        Form tool;
        if (!tool.attach(d, "DateTool")) tool.open(d, ":Quen:Almuth");
        tool.call("StartDate", {Value(parseDate(start.text()))});
        // Written before the wait, so a script can tell that the caller is still held: the text
        // changes only when wait returns or fails.
        result.setValue(Value("waiting"));
        // A failure in wait or in turning its value into a date ends up in result, where the test
        // sees it, and the tool is still hidden afterwards.
        try {
            result.setValue(Value(formatDate(tool.wait().asDate())));
        } catch (const Failure& f) {
            result.setValue(Value(std::string("failed: ") + f.what()));
        }
        // Hidden and not closed, so the next Pick finds the form by attach.
        tool.hide();
        return Value();
    });
}

}  // namespace

Date ymd(int year, int month, int day) {
    return makeDate(year, month, day);
}

DateToolTest::DateToolTest() {
    t.writeDesign("Caller", kCallerDesign);
    t.desktop().addModule({"Caller", false, installCaller});
}

void DateToolTest::TearDown() {
    EXPECT_EQ(t.transcript().find("failure in"), std::string::npos) << t.transcript();
}

// The pointer is moved before StartDate is called, because the tool takes its place from where the
// pointer is at that moment.
void DateToolTest::start(Date date, Point pointer) {
    Desktop& d = t.desktop();
    Form f;
    if (!f.attach(d, "DateTool")) f.open(d, ":Quen:Almuth");
    d.handle({InputKind::Move, pointer, {}, 0});
    f.call("StartDate", {Value(date)});
}

// Prepares the date without starting the tool; the caller form stays open from one call to the
// next.
void DateToolTest::callerStarts(const std::string& date) {
    if (!t.desktop().findForm("Caller")) t.play("open Caller");
    t.desktop().findForm("Caller")->root().find("start")->setValue(Value(date));
}

std::string DateToolTest::callerResult() {
    return t.desktop().findForm("Caller")->root().find("result")->text();
}

OpenForm& DateToolTest::tool() {
    OpenForm* f = t.desktop().findForm("DateTool");
    if (!f) fail("the date tool is not open");
    return *f;
}

Object& DateToolTest::object(const std::string& name) {
    Object* o = tool().root().find(name);
    if (!o) fail("the date tool has no " + name);
    return *o;
}

almuth::DateToolState& DateToolTest::state() {
    return tool().state<almuth::DateToolState>();
}

::testing::AssertionResult DateToolTest::shows(Date date) {
    // Findings are appended and not returned one by one, so a single failure lists everything that
    // is wrong with the tool.
    std::string faults;
    auto& s = state();
    if (s.theDate != date) faults += " TheDate is " + formatDate(s.theDate) + ";";
    if (s.myMonth != monthOf(date)) faults += " MyMonth is " + std::to_string(s.myMonth) + ";";
    std::string header =
        object("day").text() + " " + object("month").text() + " " + object("year").text();
    std::string wanted =
        std::to_string(dayOf(date)) + " " + moy(date) + " " + std::to_string(yearOf(date));
    if (header != wanted) faults += " the header says \"" + header + "\";";
    Date first = date - std::chrono::days{dayOf(date) - 1};
    int from = dowOrd(first);
    int n = daysInMonth(first);
    for (int k = 1; k <= almuth::kDayCells; ++k) {
        Object& cell = object("s" + std::to_string(k));
        std::string name = cell.name();
        // January 1994 has from = 7 and n = 31, so cells 7 to 37 are in the month. The 15th is
        // cell 21, as 21 - 7 + 1 = 15.
        bool inMonth = k >= from && k < from + n;
        // Marked and plain each ask for both the colour and the frame. A cell with just one of
        // them changed is neither, and so is reported whichever state it should have.
        bool marked = cell.color() == White && cell.frame() == Inside3DFrame;
        bool plain = cell.color() == Gray && cell.frame() == NoFrame;
        bool wantMarked = inMonth && k - from + 1 == dayOf(date);
        if (cell.visible() != inMonth) faults += " " + name + (inMonth ? " hidden;" : " shown;");
        // The text of a hidden cell is not compared, since it may keep a number from an earlier
        // month.
        if (inMonth && cell.text() != std::to_string(k - from + 1))
            faults += " " + name + " says \"" + cell.text() + "\";";
        if (wantMarked && !marked) faults += " " + name + " is not marked;";
        // Applies to hidden cells too, so a mark left behind outside the month is found.
        if (!wantMarked && !plain) faults += " " + name + " is not plain;";
    }
    if (faults.empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "showing " << formatDate(date) << ":" << faults;
}

}  // namespace quen::testing
