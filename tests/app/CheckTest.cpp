// quen check: one small broken design per kind of finding, and the shipped designs clean.
#include <gtest/gtest.h>

#include "app/Check.h"
#include "tests/support/TestDesktop.h"

namespace quen {
namespace {

std::string findingsOf(testing::TestDesktop& t, const std::string& page) {
    t.writeDesign(
        "Broken",
        R"({"title": "Broken", "name": "F", "page": {"w": 9000, "h": 9000, "children": [)" + page +
            "]}}");
    std::string out;
    for (const auto& f : checkDesigns(t.desktop(), {t.dir() / "Broken.json"}))
        out += f.path + ": " + severityName(f.severity) + ": " + f.message + "\n";
    return out;
}

TEST(Check, EachKindOfFindingNamesTheObjectAndTheFault) {
    struct Case {
        const char* name;
        const char* objects;
        const char* expected;
    } cases[] = {
        {"unknown class", R"({"type": "box", "name": "_Nope_x"})",
         "F.Page._Nope_x: error: the class \"Nope\" is not a class object"},
        {"no second underscore", R"({"type": "button", "name": "_Bmega\u00ac3"})",
         "error: the instance name lacks the second \"_\""},
        {"two tags",
         "{\"type\": \"box\", \"name\": \"_TH_a\\u00ac1\\u00ac2\", \"children\": [{\"type\": "
         "\"box\", \"name\": \"HideBox\"}]}",
         "error: the instance name holds more than one"},
        {"tag not a number",
         R"({"type": "box", "name": "_TH_a\u00acx", "children": [{"type": "box", "name": "HideBox"}]})",
         "bears the tag \"x\", which is not a handle number"},
        {"TH without HideBox", R"({"type": "box", "name": "_TH_a"})",
         "a TH instance needs an object named HideBox"},
        {"Toggle in a box",
         R"({"type": "box", "children": [{"type": "button", "name": "_Toggle_t"}]})",
         "a Toggle instance needs a direct container that holds a value"},
        {"picture button without faces", R"({"type": "box", "name": "_BShadow_b"})",
         "F.Page._BShadow_b: note: has no btnup and btnDown pictures"},
        {"DL without ListField",
         R"({"type": "box", "children": [{"type": "button", "name": "_DL_d"}]})",
         "a DL instance needs a ListField beside it"},
        {"DL with a bad column",
         R"({"type": "box", "children": [{"type": "button", "name": "_DL_d"},
            {"type": "field", "name": "ListField"}, {"type": "text", "name": "DS", "text": ":Quen:TabText.Nothing"}]})",
         "its DS text names the column \"Nothing\", which the table lacks"},
        {"DL with a missing table",
         R"({"type": "box", "children": [{"type": "button", "name": "_DL_d"},
            {"type": "field", "name": "ListField"}, {"type": "text", "name": "DS", "text": ":Quen:Gone.Text"}]})",
         "its DS text names a table that cannot be opened"},
        {"Dlook with an unknown id",
         R"({"type": "box", "children": [{"type": "button", "name": "_Dlook_d"},
            {"type": "field", "name": "ListField"}, {"type": "text", "name": "DS", "text": "NOSUCH"}]})",
         "its lookup id \"NOSUCH\" has no row in the Lookup table"},
        {"DF without TheField", R"({"type": "field", "name": "_DF_TABTEXT"})",
         "a DF instance needs an object named TheField"},
        {"LT without RecordBar",
         R"({"type": "tableFrame", "name": "_LT_x", "children": [{"type": "record", "name": "TheRecord"}]})",
         "a LT instance needs a RecordBar box beside it"},
        {"BConfirm on a box", R"({"type": "box", "name": "_BConfirm_c"})",
         "a BConfirm instance needs to be a field"},
        {"shared tags",
         R"({"type": "box", "name": "_TH_a\u00ac5", "children": [{"type": "box", "name": "HideBox"}]},
            {"type": "box", "name": "_TH_b\u00ac5", "children": [{"type": "box", "name": "HideBox"}]})",
         "F.Page._TH_a\u00ac5: info: shares the saved tag 5 with F.Page._TH_b\u00ac5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing::TestDesktop t(/*shipped=*/true);
        std::string out = findingsOf(t, c.objects);
        EXPECT_NE(out.find(c.expected), std::string::npos) << out;
    }
}

TEST(Check, ObjectsNotNamedAsInstancesAndCompleteInstancesPass) {
    testing::TestDesktop t(/*shipped=*/true);
    EXPECT_EQ(findingsOf(t, R"({"type": "box", "name": "plain"}, {"type": "box", "name": "_TH_ok",
        "children": [{"type": "box", "name": "HideBox"}]})"),
              "");
}

TEST(Check, TheShippedDesignsHaveNoErrors) {
    testing::TestDesktop t(/*shipped=*/true);
    for (const auto& f : checkDesigns(t.desktop(), designFiles(t.dir())))
        EXPECT_NE(f.severity, Severity::Error) << f.file << ": " << f.path << ": " << f.message;
}

}  // namespace
}  // namespace quen
