// The example module on designs that lack the objects its methods need: a clear failure that
// names the object, never a crash.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "tests/support/TestDesktop.h"

namespace quen {
namespace {

// The shipped Example design without the object called name.
std::string exampleWithout(const std::string& name) {
    std::ifstream in(std::string(QUEN_SOURCE_DIR) + "/data/designs/Example.json");
    std::stringstream text;
    text << in.rdbuf();
    nlohmann::json doc = nlohmann::json::parse(text.str());
    bool removed = false;
    auto drop = [&](auto& self, nlohmann::json& o) -> void {
        if (!o.contains("children")) return;
        auto& kids = o["children"];
        for (auto it = kids.begin(); it != kids.end();) {
            if (it->value("name", "") == name) {
                it = kids.erase(it);
                removed = true;
            } else {
                self(self, *it++);
            }
        }
    };
    drop(drop, doc["page"]);
    EXPECT_TRUE(removed) << name;
    return doc.dump();
}

TEST(ExampleModule, ADesignWithoutAnObjectItsMethodsNeedIsAClearFailure) {
    struct Case {
        const char* missing;
        const char* script;  // after the form is open; "" when the open itself fails
    } cases[] = {
        {"Ask", ""},
        {"name", ""},
        {"Show", ""},
        {"greeting", "press name\ntype \"Ann\"\nkey Enter"},
        {"answer", "press Ask"},
        {"agree", "press Show"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.missing);
        testing::TestDesktop t(/*shipped=*/true);
        t.writeDesign("Example", exampleWithout(c.missing));
        const std::string expected =
            "the design of the form \"ExampleForm\" has no object named \"" +
            std::string(c.missing) + "\", which the Example module needs";
        if (!*c.script) {
            std::string error = t.playFailing("open Example");
            EXPECT_NE(error.find(expected), std::string::npos) << error;
            continue;
        }
        t.play("open Example");
        t.play(c.script);
        EXPECT_NE(t.transcript().find(expected), std::string::npos) << t.transcript();
    }
}

}  // namespace
}  // namespace quen
