// The tool library's ReturnMenu: "Hello" and "There", or the empty text when dismissed.
#include <gtest/gtest.h>

#include "host/desktop/Desktop.h"
#include "host/desktop/Form.h"
#include "host/desktop/OpenForm.h"
#include "host/objects/Object.h"
#include "tests/support/TestDesktop.h"

namespace quen {
namespace {

using testing::TestDesktop;

// "result" starts as "untouched" so that the dismissed case proves something: the empty text can
// be there only if the handler ran and wrote it.
constexpr const char* kCaller = R"({"title": "Caller", "page": {"w": 3000, "h": 1500, "children": [
    {"type": "button", "name": "Menu", "x": 100, "y": 100, "w": 900, "h": 300, "text": "Menu"},
    {"type": "text", "name": "result", "x": 100, "y": 500, "w": 2500, "h": 300,
     "text": "untouched"}]}})";

TEST(ReturnMenu, ReturnsThePickedItemOrTheEmptyTextWhenDismissed) {
    struct Case {
        const char* name;
        const char* answer;
        const char* expected;
    };
    const Case cases[] = {
        {"first item", "pick \"Hello\"", "Hello"},
        {"second item", "pick \"There\"", "There"},
        {"dismissed", "dismiss", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new desktop for each case puts "result" back to "untouched" and leaves no menu or
        // answer over from the case before.
        TestDesktop t(/*shipped=*/true);
        t.writeDesign("Caller", kCaller);
        t.desktop().addModule({"Caller", false, [](OpenForm& form) {
                                   form.root().find("Menu")->bind("pushButton", [](Call& call) {
                                       // The handle is opened inside the push and lasts only for
                                       // it, so this form needs no state of its own.
                                       Library tools;
                                       tools.open(call.desktop(), ":Quen:Tesmid");
                                       call.form().root().find("result")->setValue(
                                           tools.call("ReturnMenu", {}));
                                       return Value();
                                   });
                               }});
        // The menu is checked while the push is still waiting on it; the answer line then lets
        // ReturnMenu return. For the dismissed case the script ends in expect value result "".
        t.play("open Caller\npress Menu\nexpect menu \"Hello\" \"There\"\n" +
               std::string(c.answer) + "\nexpect value result \"" + c.expected + "\"");
    }
}

}  // namespace
}  // namespace quen
