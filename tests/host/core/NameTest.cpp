#include <gtest/gtest.h>

#include <string>

#include "host/core/Name.h"

namespace quen {
namespace {

using namespace std::string_literals;

// Names that differ only in the letter case of ASCII letters are one name, and hash alike;
// every other difference keeps them apart. The hash takes eight characters at a time, so
// the cases straddle those words, and the bytes just outside 'A' to 'Z' must not fold.
TEST(Name, EqualityAndHashIgnoreTheCaseOfAsciiLettersOnly) {
    struct Case {
        std::string a, b;
        bool same;
    } cases[] = {
        {"presses", "PRESSES", true},
        {"btnIsDow", "BTNISDOW", true},
        {"btnIsDown", "btnisdown", true},
        {"OPushButtonOfTheK", "opushbuttonofthek", true},
        {"AZaz09_", "azAZ09_", true},
        {"", "", true},
        {"@", "`", false},
        {"[", "{", false},
        {"abcdefgh@", "abcdefgh`", false},
        {"name\xc1", "name\xe1", false},
        {"x\xc3\xa9", "X\xc3\x89", false},
        {"btnIsDown", "btnIsDow", false},
        {"abcdefgh", "abcdefgh\0"s, false},
        {"a", "b", false},
    };
    NameHash hash;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.a + " / " + c.b);
        EXPECT_EQ(sameName(c.a, c.b), c.same);
        EXPECT_EQ(hash(c.a) == hash(c.b), c.same);
    }
}

}  // namespace
}  // namespace quen
