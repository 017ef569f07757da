/*
 * Checks how parseWebInput turns a JSON message into one Input, and that it throws WebInputError
 * when it cannot. The accepted messages stand in two tables: expectInput compares the rows of the
 * general one, while the merge test makes its own comparison because only it looks at field and
 * value. The refused messages form a plain list, and a last test reads the text of the error. The
 * tests share no state, so their order does not matter.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/sessions/WebProtocol.h"

namespace quen {
namespace {

// The rows below fill this by position, so reordering the members changes what the rows mean.
// Members left off the end keep their defaults: {InputKind::Wheel, p, "", 3} sets rows to 3 and
// leaves character and extend alone.
struct Expected {
    InputKind kind;
    // Empty when the message gives no position, as for a release with only a button. For a resize
    // it holds the width and height instead, 19200 by 14400 in the table.
    std::optional<Point> point;
    // What it holds depends on the kind: a key name, typed text, a caption, a picked item, a title
    // or a module. It is empty for kinds that carry none.
    std::string text;
    // The signed scroll count of a wheel message, but the item number of a highlight: "item":3
    // arrives here as 3.
    int rows = 0;
    // Optional because 0 is a real position: "at":0 must give 0, and a message without "at" must
    // give no value.
    std::optional<std::int64_t> character = std::nullopt;
    // A missing "shift" and "shift":false both give false.
    bool extend = false;
};

// The checks do not stop at the first difference, so one run shows each member that differs.
// Input's field and value are not compared here.
void expectInput(const std::string& body, const Expected& want) {
    // All rows fail at the same lines below, so the trace is what tells which message was being
    // parsed.
    SCOPED_TRACE(body);
    // An exception from here ends the calling test, and the rows after this one do not run.
    Input got = parseWebInput(body);
    EXPECT_EQ(got.kind, want.kind);
    EXPECT_EQ(got.point, want.point);
    EXPECT_EQ(got.text, want.text);
    EXPECT_EQ(got.rows, want.rows);
    EXPECT_EQ(got.character, want.character);
    EXPECT_EQ(got.extend, want.extend);
}

TEST(WebProtocol, EachMessageBecomesOneInput) {
    const Point p{450, 900};
    // The messages are raw strings, so \n and \" in them reach the parser as JSON escapes; in the
    // expected texts the same sequences are already the real characters. An edit may carry an
    // empty text, since that clears a value, while an empty "type" is refused further down.
    const std::vector<std::pair<std::string, Expected>> cases = {
        {R"({"kind":"move","x":450,"y":900})", {InputKind::Move, p, ""}},
        // Fractions of a twip round to the nearest.
        {R"({"kind":"move","x":449.6,"y":899.5})", {InputKind::Move, p, ""}},
        // A press or release at a point carries it: the pointer goes there in the same input.
        {R"({"kind":"down","button":"left","x":450,"y":900})", {InputKind::LeftDown, p, ""}},
        {R"({"kind":"up","button":"left","x":450,"y":900})", {InputKind::LeftUp, p, ""}},
        {R"({"kind":"down","button":"right","x":450,"y":900})", {InputKind::RightDown, p, ""}},
        {R"({"kind":"down","button":"left","x":449.6,"y":899.5})", {InputKind::LeftDown, p, ""}},
        // Without a point the pointer stays where it is.
        {R"({"kind":"up","button":"right"})", {InputKind::RightUp, std::nullopt, ""}},
        {R"({"kind":"down","button":"left"})", {InputKind::LeftDown, std::nullopt, ""}},
        {R"({"kind":"dblclick","x":450,"y":900})", {InputKind::DoubleClick, p, ""}},
        {R"({"kind":"dblclick"})", {InputKind::DoubleClick, std::nullopt, ""}},
        {R"({"kind":"dblclick","button":"left","x":450,"y":900})", {InputKind::DoubleClick, p, ""}},
        {R"({"kind":"dblclick","button":"right","x":450,"y":900})",
         {InputKind::RightDoubleClick, p, ""}},
        {R"({"kind":"key","key":"CtrlDelete"})", {InputKind::Key, std::nullopt, "CtrlDelete"}},
        {R"({"kind":"type","text":"Grüße \"x\""})", {InputKind::Type, std::nullopt, "Grüße \"x\""}},
        {R"({"kind":"answer","caption":"Yes"})", {InputKind::Answer, std::nullopt, "Yes"}},
        {R"({"kind":"edit","text":"two\n  lines"})",
         {InputKind::Edit, std::nullopt, "two\n  lines"}},
        {R"({"kind":"edit","text":""})", {InputKind::Edit, std::nullopt, ""}},
        {R"({"kind":"pick","item":"Hello"})", {InputKind::Pick, std::nullopt, "Hello"}},
        {R"({"kind":"dismiss"})", {InputKind::Dismiss, std::nullopt, ""}},
        {R"({"kind":"highlight","item":3})", {InputKind::Highlight, std::nullopt, "", 3}},
        {R"({"kind":"close","title":"Pravel demo"})",
         {InputKind::Close, std::nullopt, "Pravel demo"}},
        {R"({"kind":"reopen","title":"Example"})", {InputKind::Reopen, std::nullopt, "Example"}},
        {R"({"kind":"open","module":"Pravel"})", {InputKind::Open, std::nullopt, "Pravel"}},
        {R"({"kind":"place","title":"Example","x":450,"y":900})", {InputKind::Place, p, "Example"}},
        {R"({"kind":"resize","w":19200,"h":14400})", {InputKind::Resize, Point{19200, 14400}, ""}},
        // The wheel turns over a point: the pointer goes there, then the rows scroll.
        {R"({"kind":"wheel","rows":3,"x":450,"y":900})", {InputKind::Wheel, p, "", 3}},
        {R"({"kind":"wheel","rows":-17,"x":450,"y":900})", {InputKind::Wheel, p, "", -17}},
        // The character under the pointer in a field's text.
        {R"({"kind":"down","button":"left","x":450,"y":900,"at":4})",
         {InputKind::LeftDown, p, "", 0, 4}},
        {R"({"kind":"move","x":450,"y":900,"at":0})", {InputKind::Move, p, "", 0, 0}},
        {R"({"kind":"down","button":"left","x":450,"y":900,"at":4,"shift":true})",
         {InputKind::LeftDown, p, "", 0, 4, true}},
        {R"({"kind":"down","button":"left","x":450,"y":900,"at":4,"shift":false})",
         {InputKind::LeftDown, p, "", 0, 4, false}},
        {R"({"kind":"up","button":"left","x":450,"y":900,"at":4096})",
         {InputKind::LeftUp, p, "", 0, 4096}},
        {R"({"kind":"dblclick","x":450,"y":900,"at":2})", {InputKind::DoubleClick, p, "", 0, 2}},
        // Fields the message does not need are left alone.
        {R"({"kind":"dismiss","x":1,"extra":[1,2]})", {InputKind::Dismiss, std::nullopt, ""}},
    };
    for (const auto& [body, want] : cases) expectInput(body, want);
}

// The answers to a merge dialog name the field they are for, and an edit its text.
TEST(WebProtocol, MergeAnswersCarryTheirFieldAndText) {
    const struct {
        const char* body;
        const char* answer;
        // Empty for post and cancel; the cancel row sends a field and still expects none back.
        const char* field;
        // Filled only by an edit, where an empty text is valid. An edit without "text" is refused
        // instead.
        const char* value;
    } cases[] = {
        {R"({"kind":"merge","answer":"keep","field":"Weight"})", "keep", "Weight", ""},
        {R"({"kind":"merge","answer":"take","field":"Colour"})", "take", "Colour", ""},
        {R"({"kind":"merge","answer":"edit","field":"Weight","text":"152"})", "edit", "Weight",
         "152"},
        {R"({"kind":"merge","answer":"edit","field":"Note","text":""})", "edit", "Note", ""},
        {R"({"kind":"merge","answer":"post"})", "post", "", ""},
        {R"({"kind":"merge","answer":"cancel","field":"ignored"})", "cancel", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        Input got = parseWebInput(c.body);
        // The kind is the same for all answers; the answer itself arrives in text.
        EXPECT_EQ(got.kind, InputKind::Merge);
        EXPECT_EQ(got.text, c.answer);
        EXPECT_EQ(got.field, c.field);
        EXPECT_EQ(got.value, c.value);
    }
}

TEST(WebProtocol, RefusesMalformedMessages) {
    // Several entries sit just past a limit: "at" is accepted at 4096 and refused at 4097.
    // 18446744073709551615 is 2^64 - 1, which would wrap to -1 in a signed 64-bit integer and pass
    // for an ordinary wheel count, so it has to be refused before any narrowing. Half a point is
    // refused even for a release, which may leave out both coordinates.
    const std::vector<std::string> bodies = {
        "",
        "not json",
        R"({"kind":"move","x":1,)",
        R"([{"kind":"dismiss"}])",
        R"("dismiss")",
        R"({})",
        R"({"kind":7})",
        R"({"kind":"teleport"})",
        R"({"kind":"move","x":1})",
        R"({"kind":"move","x":"1","y":2})",
        R"({"kind":"move","x":1e300,"y":2})",
        R"({"kind":"down","x":1,"y":2})",
        R"({"kind":"down","button":"middle","x":1,"y":2})",
        R"({"kind":"up","button":"left","y":2})",
        R"({"kind":"key"})",
        R"({"kind":"key","key":""})",
        R"({"kind":"key","key":"Enter; rm"})",
        R"({"kind":"key","key":"AVeryLongKeyNameThatNoKeyboardHas"})",
        R"({"kind":"type","text":""})",
        R"({"kind":"type","text":5})",
        R"({"kind":"answer"})",
        R"({"kind":"merge"})",
        R"({"kind":"merge","answer":"guess"})",
        R"({"kind":"merge","answer":"keep"})",
        R"({"kind":"merge","answer":"edit","field":"Weight"})",
        R"({"kind":"merge","answer":"take","field":3})",
        R"({"kind":"pick","item":null})",
        R"({"kind":"highlight"})",
        R"({"kind":"highlight","item":0})",
        R"({"kind":"highlight","item":"2"})",
        R"({"kind":"highlight","item":1.5})",
        R"({"kind":"highlight","item":18446744073709551615})",
        R"({"kind":"close"})",
        R"({"kind":"close","title":3})",
        R"({"kind":"open"})",
        R"({"kind":"place","title":"Example","x":1})",
        R"({"kind":"place","x":1,"y":2})",
        R"({"kind":"open","module":""})",
        R"({"kind":"resize","w":0,"h":100})",
        R"({"kind":"resize","w":100})",
        R"({"kind":"wheel","x":1,"y":2})",
        R"({"kind":"wheel","rows":1})",
        R"({"kind":"wheel","rows":"2","x":1,"y":2})",
        R"({"kind":"wheel","rows":1.5,"x":1,"y":2})",
        R"({"kind":"wheel","rows":1e9,"x":1,"y":2})",
        R"({"kind":"wheel","rows":-20000,"x":1,"y":2})",
        R"({"kind":"wheel","rows":18446744073709551615,"x":1,"y":2})",
        R"({"kind":"down","button":"left","x":1,"y":2,"at":-1})",
        R"({"kind":"down","button":"left","x":1,"y":2,"at":1.5})",
        R"({"kind":"move","x":1,"y":2,"at":"3"})",
        R"({"kind":"move","x":1,"y":2,"at":4097})",
        R"({"kind":"down","button":"left","x":1,"y":2,"at":1,"shift":1})",
        R"({"kind":"dblclick","x":1,"y":2,"at":18446744073709551615})",
    };
    // Another exception type, such as one from a JSON library, fails the check too, so syntax
    // errors must also surface as WebInputError.
    for (const auto& body : bodies) EXPECT_THROW(parseWebInput(body), WebInputError) << body;
}

TEST(WebProtocol, ErrorsSayWhatIsWrong) {
    try {
        parseWebInput(R"({"kind":"move","y":3})");
        // Reached only when nothing was thrown; without it the test would pass in that case.
        FAIL() << "no error";
    } catch (const WebInputError& e) {
        // The quotes are part of the search, so a stray letter x in the wording does not count as
        // naming the missing field.
        EXPECT_NE(std::string(e.what()).find("\"x\""), std::string::npos) << e.what();
    }
}

}  // namespace
}  // namespace quen
