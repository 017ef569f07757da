// Scenario scripts that are wrong themselves: every fault is a ScriptError naming the line.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/support/TestDesktop.h"

namespace quen {
namespace {

using ::testing::HasSubstr;

TEST(Scripts, AFaultyLineIsAnErrorNamingItsLine) {
    // Cut to its low byte, -256 would be 0, and -256 255 255 would match the box's 0 255 255. The
    // range therefore has to be checked before colours are compared.
    struct Case {
        const char* name;
        std::string line;  // the script's second line, after "open Swatch"
        const char* error;
    } cases[] = {
        {"items without an object", "expect items", "scenario:2: usage: expect items OBJECT"},
        {"a colour part below a byte", "expect color b -256 255 255",
         "scenario:2: R must be a whole number from 0 to 255, not -256"},
        {"a colour part above a byte", "expect color b 0 256 0",
         "scenario:2: G must be a whole number from 0 to 255, not 256"},
        {"a grid colour part above a byte", "expect grid b 0 0 511",
         "scenario:2: B must be a whole number from 0 to 255, not 511"},
        {"a number beyond an int", "scroll b 2147483648",
         "scenario:2: N must be a whole number, not \"2147483648\""},
        {"a number with a tail", "wait 10ms",
         "scenario:2: MS must be a whole number, not \"10ms\""},
        {"an unclosed quote", "type \"abc", "scenario:2: a quoted text is not closed"},
        {"a line over the limit", "# " + std::string(4095, 'x'),
         "scenario:2: the line is 4097 bytes long; a script line holds at most 4096"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing::TestDesktop t;
        t.writeDesign("Swatch", R"({"title": "Swatch", "page": {"w": 3000, "h": 3000, "children": [
            {"type": "box", "name": "b", "w": 900, "h": 900, "color": [0, 255, 255]}]}})");
        EXPECT_THAT(t.playFailing("open Swatch\n" + c.line), HasSubstr(c.error));
    }
}

TEST(Scripts, TheColourCheckStillComparesWholeBytes) {
    testing::TestDesktop t;
    t.writeDesign("Swatch", R"({"title": "Swatch", "page": {"w": 3000, "h": 3000, "children": [
        {"type": "box", "name": "b", "w": 900, "h": 900, "color": [0, 255, 255]}]}})");
    // Two characters and 4094 more make 4096 bytes, the longest line accepted; the failing case
    // above has one more.
    t.play("open Swatch\nexpect color b 0 255 255\n# " + std::string(4094, 'x'));
    // This script has no open line: it relies on Swatch still being open from the script before.
    EXPECT_THAT(
        t.playFailing("expect color b 255 255 255"),
        HasSubstr("expected the colour of Swatch.Page.b to be 255 255 255, found 0 255 255"));
}

}  // namespace
}  // namespace quen
