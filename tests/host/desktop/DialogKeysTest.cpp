// Enter presses a dialog's default button, the one its snapshot names; Escape presses
// Cancel, else No, else the only OK.
#include <gtest/gtest.h>

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "host/desktop/Desktop.h"
#include "host/desktop/Method.h"
#include "host/desktop/OpenForm.h"
#include "host/desktop/Snapshot.h"
#include "host/objects/Object.h"
#include "tests/support/TestDesktop.h"

namespace quen {
namespace {

using testing::TestDesktop;

// Runs a button handler that opens a dialog, feeds it keys from a script and checks both what the
// handler got back and what the published snapshots showed. The go button is where each test binds
// its handler. Where the dialog's result matters, the handler stores it in the answer field, whose
// starting value "none" tells a dialog that returned "" from a handler that never ran.
constexpr const char* kForm = R"({"title": "Ask", "page": {"w": 4000, "h": 2000, "children": [
  {"type": "button", "name": "go", "x": 0, "y": 0, "w": 900, "h": 300, "text": "Go"},
  {"type": "field", "name": "answer", "value": "none", "x": 0, "y": 400, "w": 1500, "h": 300}]}})";

TEST(DialogKeys, EnterPressesTheDefaultAndEscapeTheCancellingButton) {
    struct Case {
        DialogKind kind;
        const char* key;
        const char* answer;  // what the dialog returned; "" for a dialog of one button
        // The default does not depend on the key: Escape on a Question returns "No" while the
        // snapshot still names "Yes".
        const char* shownDefault;
    } cases[] = {
        {DialogKind::Question, "Enter", "Yes", "Yes"},
        {DialogKind::Question, "Escape", "No", "Yes"},
        {DialogKind::YesNoCancel, "Enter", "Yes", "Yes"},
        {DialogKind::YesNoCancel, "Escape", "Cancel", "Yes"},
        {DialogKind::RetryCancel, "Enter", "Retry", "Retry"},
        {DialogKind::RetryCancel, "Escape", "Cancel", "Retry"},
        {DialogKind::Info, "Enter", "", "OK"},
        {DialogKind::Stop, "Escape", "", "OK"},
        {DialogKind::AbortRetryIgnore, "Enter", "Abort", "Abort"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(dialogKindName(c.kind)) + " " + c.key);
        // A new desktop for each case, so the field starts at "none" again and no dialog is
        // carried over.
        TestDesktop t;
        t.writeDesign("Ask", kForm);
        OpenForm& form = t.desktop().openForm("Ask");
        Object& answer = *form.root().find("answer");
        form.root().find("go")->bind("pushButton", [&, kind = c.kind](Call& call) {
            answer.setValue(Value(call.desktop().dialog(kind, "Ask", "Well?")));
            return Value();
        });
        t.desktop().moveTo(answer);
        std::string shownDefault;
        t.desktop().setSnapshotSink([&](const Published& p) {
            const Snapshot& s = p.whole;
            // Snapshots without an open dialog are passed over, so the last default seen outlives
            // the dialog's closing.
            if (s.json().contains("dialog") && s.json()["dialog"].is_object())
                shownDefault = s.json()["dialog"]["default"].get<std::string>();
        });
        // The key is played while the handler is still inside dialog(), which returns only once a
        // button is pressed.
        t.play(std::string("press go\nkey ") + c.key + "\n");
        // The sink writes to a local that is destroyed before the desktop, so it is taken off
        // first.
        t.desktop().setSnapshotSink(nullptr);
        EXPECT_FALSE(t.desktop().openDialog().has_value());
        EXPECT_EQ(answer.text(), c.answer);
        EXPECT_EQ(shownDefault, c.shownDefault);
    }
}

// Abort, Retry, Ignore has no button that cancels: Escape leaves it open.
TEST(DialogKeys, EscapeLeavesADialogWithoutACancellingButtonOpen) {
    TestDesktop t;
    t.writeDesign("Ask", kForm);
    OpenForm& form = t.desktop().openForm("Ask");
    Object& answer = *form.root().find("answer");
    form.root().find("go")->bind("pushButton", [&](Call& call) {
        answer.setValue(Value(call.desktop().dialog(DialogKind::AbortRetryIgnore, "Ask", "?")));
        return Value();
    });
    t.desktop().moveTo(answer);
    // The expect line proves the dialog survived Escape; Enter then presses Abort, which lets the
    // handler finish and store its answer.
    t.play("press go\nkey Escape\nexpect dialog abortretryignore \"Ask\" \"?\"\nkey Enter\n");
    EXPECT_EQ(answer.text(), "Abort");
}

// The same question asked again at once is another dialog to the page, which hides one it
// has answered until the host's next snapshot: its serial tells the two apart.
TEST(DialogKeys, TheSameDialogAskedAgainHasAnotherSerial) {
    TestDesktop t;
    t.writeDesign("Ask", kForm);
    OpenForm& form = t.desktop().openForm("Ask");
    form.root().find("go")->bind("pushButton", [](Call& call) {
        // Enter answers "Yes" and the loop asks again; Escape answers "No" and ends it, so the
        // script meets exactly two dialogs.
        while (call.desktop().dialog(DialogKind::Question, "Ask", "Again?") == "Yes") {
        }
        return Value();
    });
    std::vector<std::uint64_t> serials;
    t.desktop().setSnapshotSink([&](const Published& p) {
        const Snapshot& s = p.whole;
        if (s.json()["dialog"].is_object())
            serials.push_back(s.json()["dialog"]["serial"].get<std::uint64_t>());
    });
    t.play("press go\nkey Enter\nkey Escape\n");
    t.desktop().setSnapshotSink(nullptr);
    // Stops the test here on a wrong count, since the next line indexes both entries. A dialog
    // published twice would fail too.
    ASSERT_EQ(serials.size(), 2u) << "each question is published";
    EXPECT_NE(serials[0], serials[1]);
}

}  // namespace
}  // namespace quen
