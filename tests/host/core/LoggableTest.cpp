// Text on its way into the operator's log: nothing in it may end the line, move the cursor
// or talk to the terminal, and a long text is cut with the count of what was left out.
#include <gtest/gtest.h>

#include <string>

#include "host/core/Text.h"

namespace quen {
namespace {

TEST(Loggable, ControlsAndBrokenBytesAreEscapesAndLongTextIsCut) {
    struct Case {
        const char* what;
        std::string text;
        std::size_t maxBytes;
        std::string logged;
    } cases[] = {
        {"plain", "the caption", 100, "the caption"},
        {"a forged line", "Yes\x1b[2K\rquen serves Pravel at http://evil/?token=x\n", 100,
         "Yes\\x1b[2K\\rquen serves Pravel at http://evil/?token=x\\n"},
        {"a tab, a NUL and DEL", std::string("a\tb\0c\x7f", 6), 100, "a\\tb\\x00c\\x7f"},
        {"a C1 control as UTF-8",
         "a\xc2\x9b"
         "31m",
         100, "a\\xc2\\x9b31m"},
        {"a lone C1 byte",
         "a\x9b"
         "31m",
         100, "a\\x9b31m"},
        {"accents stay", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80", 100,
         "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80"},
        {"an overlong slash", "a\xc0\xaf", 100, "a\\xc0\\xaf"},
        {"a surrogate half", "\xed\xa0\x80", 100, "\\xed\\xa0\\x80"},
        {"cut short", "\xe2\x82", 100, "\\xe2\\x82"},
        {"a backslash is doubled", "C:\\x1b", 100, "C:\\\\x1b"},
        {"cut at the bound", std::string(100'000, 'a'), 10, "aaaaaaaaaa... (99990 more bytes)"},
        {"cut before a whole character", "ab\xc3\xa9", 3, "ab... (2 more bytes)"},
        {"escapes are not cut into", "ab\x1b", 3, "ab\\x1b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(loggable(c.text, c.maxBytes), c.logged);
    }
}

}  // namespace
}  // namespace quen
