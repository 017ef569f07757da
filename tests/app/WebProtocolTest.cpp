/*
 * Feeds JSON message bodies to parseWebInput and compares the inputs that come back, in order. One
 * message can yield two inputs, because a button or wheel message with a point first moves the
 * pointer there. A body that cannot be understood must raise WebInputError and yield nothing, and
 * the error text has to name the field at fault.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/WebProtocol.h"

namespace quen {
namespace {

// One input that a message should yield. The default of 0 rows lets every case but the wheel ones
// leave the count out.
struct Expected {
    InputKind kind;
    Point point;
    std::string text;
    int rows = 0;
};

// Compares the whole list field by field, so an input too many, too few or out of order fails as
// well as a wrong value. The trace puts the body into each failure message.
void expectInputs(const std::string& body, const std::vector<Expected>& want) {
    SCOPED_TRACE(body);
    auto got = parseWebInput(body);
    // This has to stop the helper on a mismatch, since the loop below indexes got by the length of
    // want.
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(got[i].kind, want[i].kind) << "input " << i;
        EXPECT_EQ(got[i].point, want[i].point) << "input " << i;
        EXPECT_EQ(got[i].text, want[i].text) << "input " << i;
        EXPECT_EQ(got[i].rows, want[i].rows) << "input " << i;
    }
}

TEST(WebProtocol, MessagesBecomeInputs) {
    const Point p{450, 900};
    // A press at 450, 900 becomes a Move to that point and then LeftDown, whose own point stays at
    // its default. A release may leave the point out and then yields RightUp alone. An empty text
    // is valid for edit, though the refusals below include an empty type.
    const std::vector<std::pair<std::string, std::vector<Expected>>> cases = {
        {R"({"kind":"move","x":450,"y":900})", {{InputKind::Move, p, ""}}},
        // Fractions of a twip round to the nearest.
        {R"({"kind":"move","x":449.6,"y":899.5})", {{InputKind::Move, p, ""}}},
        {R"({"kind":"down","button":"left","x":450,"y":900})",
         {{InputKind::Move, p, ""}, {InputKind::LeftDown, {}, ""}}},
        {R"({"kind":"up","button":"left","x":450,"y":900})",
         {{InputKind::Move, p, ""}, {InputKind::LeftUp, {}, ""}}},
        {R"({"kind":"down","button":"right","x":450,"y":900})",
         {{InputKind::Move, p, ""}, {InputKind::RightDown, {}, ""}}},
        {R"({"kind":"up","button":"right"})", {{InputKind::RightUp, {}, ""}}},
        {R"({"kind":"dblclick","x":450,"y":900})",
         {{InputKind::Move, p, ""}, {InputKind::DoubleClick, {}, ""}}},
        {R"({"kind":"key","key":"CtrlDelete"})", {{InputKind::Key, {}, "CtrlDelete"}}},
        {R"({"kind":"type","text":"Grüße \"x\""})", {{InputKind::Type, {}, "Grüße \"x\""}}},
        {R"({"kind":"answer","caption":"Yes"})", {{InputKind::Answer, {}, "Yes"}}},
        {R"({"kind":"edit","text":"two\n  lines"})", {{InputKind::Edit, {}, "two\n  lines"}}},
        {R"({"kind":"edit","text":""})", {{InputKind::Edit, {}, ""}}},
        {R"({"kind":"pick","item":"Hello"})", {{InputKind::Pick, {}, "Hello"}}},
        {R"({"kind":"dismiss"})", {{InputKind::Dismiss, {}, ""}}},
        {R"({"kind":"resize","w":19200,"h":14400})", {{InputKind::Resize, {19200, 14400}, ""}}},
        // The wheel turns over a point: the pointer goes there, then the rows scroll.
        {R"({"kind":"wheel","rows":3,"x":450,"y":900})",
         {{InputKind::Move, p, ""}, {InputKind::Wheel, {}, "", 3}}},
        {R"({"kind":"wheel","rows":-17,"x":450,"y":900})",
         {{InputKind::Move, p, ""}, {InputKind::Wheel, {}, "", -17}}},
        // Fields the message does not need are left alone.
        {R"({"kind":"dismiss","x":1,"extra":[1,2]})", {{InputKind::Dismiss, {}, ""}}},
    };
    for (const auto& [body, want] : cases) expectInputs(body, want);
}

TEST(WebProtocol, RefusesMalformedMessages) {
    // Half a point is refused even for a release, which may omit the point altogether. Rows must
    // be whole, so 1.5 is refused where a coordinate would be rounded. 18446744073709551615 is
    // 2^64 - 1, which would turn into -1, a believable row count, if it were forced into a signed
    // 64-bit number.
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
        R"({"kind":"pick","item":null})",
        R"({"kind":"resize","w":0,"h":100})",
        R"({"kind":"resize","w":100})",
        R"({"kind":"wheel","x":1,"y":2})",
        R"({"kind":"wheel","rows":1})",
        R"({"kind":"wheel","rows":"2","x":1,"y":2})",
        R"({"kind":"wheel","rows":1.5,"x":1,"y":2})",
        R"({"kind":"wheel","rows":1e9,"x":1,"y":2})",
        R"({"kind":"wheel","rows":-20000,"x":1,"y":2})",
        R"({"kind":"wheel","rows":18446744073709551615,"x":1,"y":2})",
    };
    for (const auto& body : bodies) EXPECT_THROW(parseWebInput(body), WebInputError) << body;
}

TEST(WebProtocol, ErrorsSayWhatIsWrong) {
    try {
        parseWebInput(R"({"kind":"move","y":3})");
        // FAIL records the failure and returns from the test, so a body that parses cannot pass
        // unnoticed.
        FAIL() << "no error";
    } catch (const WebInputError& e) {
        EXPECT_NE(std::string(e.what()).find("\"x\""), std::string::npos) << e.what();
    }
}

}  // namespace
}  // namespace quen
