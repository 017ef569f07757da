// What the demonstration form hands to the class form: every press goes to a dispatcher,
// but only instances reach a class; the pointer entering, and values changing, are handed
// over for instances only.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "host/desktop/Desktop.h"
#include "host/desktop/OpenForm.h"
#include "host/objects/Object.h"
#include "tests/support/TestDesktop.h"

namespace quen {
namespace {

using testing::TestDesktop;

class DemoForwarding : public ::testing::Test {
  protected:
    void SetUp() override {
        t.play("open Pravel\n");
        OpenForm* form = t.desktop().findForm("quenexample");
        ASSERT_NE(form, nullptr);
        page = &form->root().child("Page");
    }

    // The unnamed text in container that reads text; the host's name for it is unique on
    // the form, so scripts can name it bare.
    std::string textIn(const std::string& container, const std::string& text) const {
        const Object* in = container.empty() ? page : page->find(container);
        if (!in) return "?";
        for (const auto& c : in->children())
            if (c->kind() == ObjectKind::Text && c->text() == text) return c->name();
        return "?";
    }

    // The traced lines written while script plays.
    std::vector<std::string> traced(const std::string& script) {
        const auto& lines = t.desktop().transcript().lines();
        std::size_t from = lines.size();
        t.desktop().setTrace(true);
        t.play(script);
        t.desktop().setTrace(false);
        return {lines.begin() + static_cast<long>(from), lines.end()};
    }

    static bool any(const std::vector<std::string>& lines, const std::string& part) {
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& l) { return l.find(part) != std::string::npos; });
    }

    TestDesktop t{/*shipped=*/true};
    const Object* page = nullptr;
};

TEST_F(DemoForwarding, PressingOnCaptionsAnnotationsAndDataSourceTextsReachesNoClass) {
    struct Case {
        const char* what;
        std::string object;
    } cases[] = {
        {"the caption of a picture button", textIn("Box1", "BLatch")},
        {"the caption of a table frame", textIn("fr", "LT")},
        {"an annotation", textIn("", "DLConfirm")},
        {"the note", textIn("", "Both Objects are a \"Bconfirm\"")},
        {"a data-source text", "mainlist.DS"},
        {"a lookup id text", "Analyte1.DS"},
        {"a box around instances", "mainlist3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto lines = traced("press " + c.object + "\nexpect nodialog\n");
        EXPECT_TRUE(any(lines, "MyMouseDown on receiver from Corvane"))
            << "every press is handed over";
        EXPECT_FALSE(any(lines, "MyMouseEnter")) << "entering it is not";
        EXPECT_FALSE(any(lines, "from Corvane.Page")) << "no class method runs";
    }
}

TEST_F(DemoForwarding, EnteringAnInstanceReachesItsClassButMovingOverItDoesNot) {
    auto lines = traced("move _Bmega_Mybutton*\npointer 9000 8500\n");
    EXPECT_TRUE(any(lines, "OMouseEnter on receiver from Corvane.Page.Blank.BLatch.BShadow"));
    EXPECT_TRUE(any(lines, "OMouseExit on receiver from Corvane.Page.Blank.BLatch.BShadow"));
    EXPECT_FALSE(any(lines, "MyMouseMove"));
}

TEST_F(DemoForwarding, TypingIntoAFieldThatIsNoInstanceHandsNothingOver) {
    auto lines = traced(
        "press Analyte.ListField\n"
        "type \"Amber\"\n"
        "expect value Analyte.ListField \"Amber\"\n");
    EXPECT_FALSE(any(lines, "MyNewValue"));
}

// The key and focus events are raised, but the form has no method for them and hands
// none over; depart alone goes on to the class form, as it always did.
TEST_F(DemoForwarding, KeyAndFocusEventsAreLeftAlone) {
    auto lines =
        traced("press Analyte.ListField\ntype \"x\"\nkey Backspace\nkey Tab\nkey ShiftTab\n");
    for (const char* event : {"keyPhysical", "keyChar", "canDepart", "removeFocus", "canArrive",
                              "arrive", "setFocus", "changeValue"}) {
        SCOPED_TRACE(event);
        EXPECT_TRUE(any(lines, std::string("event ") + event + " on ")) << "it is raised";
        EXPECT_FALSE(any(lines, std::string("  ") + event + " ")) << "no method runs for it";
    }
    EXPECT_TRUE(any(lines, "MyDepart on receiver from Corvane"));
}

}  // namespace
}  // namespace quen
