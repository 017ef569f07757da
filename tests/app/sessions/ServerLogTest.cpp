/*
 * Writes one entry with a client-supplied value through each log format into a string stream,
 * checks what both formats must hold, then checks the text prefix or the parsed JSON fields.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "app/sessions/ServerLog.h"

namespace quen {
namespace {

// Whatever a client gave stays inside its own field of its own line, escaped and cut short.
TEST(ServerLog, AClientsTextStaysInItsFieldEscapedAndCut) {
    // The last byte, 0xff, is not valid UTF-8, so copied raw it would make the JSON parse below
    // throw.
    const std::string forged = "ann\n{\"event\":\"server.stop\"}\r\x1b[2J\xff";
    struct Case {
        const char* name;
        std::string value;
        // Compared after parsing, so a newline is expected as a backslash and an n; empty means
        // the value must be cut instead.
        std::string json;  // as the JSON line holds it, when not too long
    } cases[] = {
        {"plain", "ann", "ann"},
        {"a line of its own and the terminal's escapes", forged,
         "ann\\n{\"event\":\"server.stop\"}\\r\\x1b[2J\\xff"},
        {"too long", std::string(5000, 'x'), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (auto format : {ServerLog::Format::Json, ServerLog::Format::Text}) {
            std::ostringstream out;
            ServerLog log(format, out);
            // The true on "n" has "3" come out as a JSON number, which the comparison with 3 below
            // relies on.
            log.write("login.failed", "quen serve: failed login",
                      {{"name", c.value}, {"n", "3", true}});
            const std::string text = out.str();
            // The first newline must also be the last character, so a newline inside the value
            // fails here.
            ASSERT_EQ(text.find('\n'), text.size() - 1) << "one line: " << text;
            EXPECT_EQ(text.find('\x1b'), std::string::npos);
            // The 200 bytes leave room for the rest of the line around the cut field.
            EXPECT_LT(text.size(), ServerLog::kMaxFieldBytes + 200);
            if (format == ServerLog::Format::Text) {
                EXPECT_TRUE(text.starts_with("quen serve: failed login, name ")) << text;
                continue;
            }
            const auto entry = nlohmann::json::parse(text);
            EXPECT_EQ(entry.at("event"), "login.failed");
            EXPECT_EQ(entry.at("message"), "quen serve: failed login");
            EXPECT_EQ(entry.at("n"), 3);
            EXPECT_TRUE(entry.at("time").get<std::string>().ends_with("Z"));
            if (!c.json.empty())
                EXPECT_EQ(entry.at("name"), c.json);
            else
                EXPECT_NE(entry.at("name").get<std::string>().find("more bytes"),
                          std::string::npos);
        }
    }
}

}  // namespace
}  // namespace quen
