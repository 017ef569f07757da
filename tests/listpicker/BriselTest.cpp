// The list tool "Select an item": hidden at open, shown at the pointer, found again by its
// title, and handing back the item a left-button release picks.
#include <gtest/gtest.h>

#include <algorithm>

#include "host/desktop/Desktop.h"
#include "host/desktop/Form.h"
#include "host/desktop/OpenForm.h"
#include "host/objects/FieldObject.h"
#include "host/objects/ListObject.h"
#include "host/objects/Object.h"
#include "tests/support/TestDesktop.h"

namespace quen {
namespace {

using testing::TestDesktop;

constexpr const char* kToolTitle = "Select an item";

// A caller near the screen's bottom-right corner (the screen is 12000 x 9000): its button
// "Offer" goes through the steps every caller of the list tool takes and writes the item
// it got into "result".
constexpr const char* kCaller = R"({"title": "Caller", "window": {"x": 9000, "y": 6000},
  "page": {"w": 2700, "h": 2400, "children": [
    {"type": "button", "name": "Offer", "x": 1500, "y": 1800, "w": 900, "h": 300, "text": "Offer"},
    {"type": "text", "name": "result", "x": 100, "y": 100, "w": 2000, "h": 300}]}})";

struct CallerState : FormState {
    std::vector<std::string> offer{"Apple", "Banana", "Cherry"};
};

Value offer(Call& call) {
    Desktop& d = call.desktop();
    Form tool;
    if (!tool.attach(d, kToolTitle)) tool.open(d, ":Quen:Brisel");
    UIObject list;
    if (!list.attach(tool.get(), "List")) fail("the list tool has no List");
    list->as<ListObject>().setItems(call.state<CallerState>().offer);
    tool.call("ShowAtMouse", {});
    Value picked = tool.wait();
    tool.hide();
    d.sleep();
    call.form().root().find("result")->setValue(picked);
    return Value();
}

class ListTool : public ::testing::Test {
  protected:
    void SetUp() override {
        t.writeDesign("Caller", kCaller);
        t.desktop().addModule({"Caller", false, [](OpenForm& form) {
                                   form.setState(std::make_unique<CallerState>());
                                   form.root().find("Offer")->bind("pushButton", offer);
                               }});
        t.play("open Caller");
    }

    long opened() const {
        const auto& lines = const_cast<TestDesktop&>(t).desktop().transcript().lines();
        return std::count(lines.begin(), lines.end(),
                          std::string("form \"") + kToolTitle + "\" opened");
    }

    TestDesktop t{/*shipped=*/true};
};

TEST(ListToolDesign, OpensHiddenAsADialogHoldingItsListWithItsMargins) {
    TestDesktop t(/*shipped=*/true);
    t.play(
        "open :Quen:Brisel\n"
        "expect form \"Select an item\" hidden\n"
        "expect at ListField 15 15 2580 3885\n"
        "expect at List 30 30 2520 3825\n");
    OpenForm* tool = t.desktop().findForm(kToolTitle);
    ASSERT_TRUE(tool);
    EXPECT_EQ(tool->style().frame, WindowFrame::Dialog);
    EXPECT_TRUE(tool->style().titleBar);
    EXPECT_EQ(tool->root().child("Page").rect(), (Rect{0, 0, 2610, 3915}));
    EXPECT_EQ(tool->root().find("ListField")->as<FieldObject>().display(), FieldDisplay::ListBox);
}

TEST_F(ListTool, ShowsAtThePointerUncorrectedPastTheApplicationWindowsEdgeAndStaysThere) {
    // The press puts the pointer on Offer's centre: 9000 + 1500 + 450, 6000 + 330 + 1800 + 150.
    // The window of 2610 x 4245 reaches past both edges of the 12000 x 9000 application
    // window there and stays so, also when the application window shrinks, unlike a dialog
    // box that came up inside it.
    t.play(
        "press Offer\n"
        "expect form \"Select an item\" shown\n"
        "expect window \"Select an item\" 10950 8280 2610 4245\n"
        "screen 10000 8000\n"
        "expect window \"Select an item\" 10950 8280 2610 4245\n"
        "expect window \"Caller\" 9000 6000 2700 2730\n"
        "screen 12000 9000\n"
        "expect window \"Select an item\" 10950 8280 2610 4245\n"
        "pick \"Banana\"\n"
        "expect value result \"Banana\"\n"
        "expect form \"Select an item\" hidden\n");
}

TEST_F(ListTool, ASecondUseFindsTheHiddenToolAndGetsTheSameItemAgain) {
    t.play("press Offer\npick \"Cherry\"\nexpect value result \"Cherry\"");
    t.desktop().findForm("Caller")->root().find("result")->setValue(Value(""));
    t.play("press Offer\nexpect form \"Select an item\" shown\npick \"Cherry\"");
    t.play("expect value result \"Cherry\"\nexpect form \"Select an item\" hidden");
    EXPECT_EQ(opened(), 1) << t.transcript();
}

TEST_F(ListTool, EachUseShowsTheItemsItsCallerPutThere) {
    t.play("press Offer\nexpect items List \"Apple\" \"Banana\" \"Cherry\"\npick \"Apple\"");
    t.desktop().findForm("Caller")->state<CallerState>().offer = {"Damson", "Elder"};
    t.play("press Offer\nexpect items List \"Damson\" \"Elder\"\npick \"Elder\"");
    t.play("expect value result \"Elder\"");
}

TEST_F(ListTool, AReleaseBelowTheLastItemReturnsTheFieldsCurrentValue) {
    t.play("press Offer\npick \"Banana\"");
    t.desktop().findForm("Caller")->root().find("result")->setValue(Value(""));
    // The list's centre lies 1912 twips down: below its three items of 225 twips each.
    t.play("press Offer\npress List\nexpect value result \"Banana\"");
}

}  // namespace
}  // namespace quen
