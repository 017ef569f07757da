// quen check: one small broken design per kind of finding, and the shipped designs clean.
#include <gtest/gtest.h>

#include "app/Check.h"
#include "app/DesignSchema.h"
#include "classform/Forwarding.h"
#include "host/desktop/OpenForm.h"
#include "host/tables/TCursor.h"
#include "tests/support/TestDesktop.h"

namespace quen {
namespace {

// Loads the schema from the source tree on the first call and hands the same object to each later
// one, so the tests share one parse of it. The reference stays valid until the program ends.
const DesignSchema& schema() {
    static const DesignSchema published(QUEN_SOURCE_DIR "/docs/design.schema.json");
    return published;
}

// Wraps the given objects in a design, writes it as Broken.json and returns its findings, one line
// each, without file, line or column. The page argument is the inside of the children array: JSON
// objects separated by commas, with no brackets. The design names the class form, so the finding
// about a missing one does not mix into the results. Paths begin with the design's name F, not its
// title.
std::string findingsOf(testing::TestDesktop& t, const std::string& page) {
    t.writeDesign("Broken",
                  R"({"title": "Broken", "name": "F", "classForm": ":Quen:Corvane",
            "page": {"w": 9000, "h": 9000, "children": [)" +
                      page + "]}}");
    std::string out;
    for (const auto& f : checkDesigns(t.desktop(), schema(), {t.dir() / "Broken.json"}))
        out += f.path + ": " + severityName(f.severity) + ": " + f.message + "\n";
    return out;
}

// Runs each small design through findingsOf and looks for one expected fragment. A new kind of
// finding is covered by adding a row.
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
        // A fresh desktop for each case keeps the design and tables of one row from reaching the
        // next.
        testing::TestDesktop t(/*shipped=*/true);
        std::string out = findingsOf(t, c.objects);
        // Searches for a part of the output, not the whole, since a broken design may draw further
        // findings beside the one its row is about.
        EXPECT_NE(out.find(c.expected), std::string::npos) << out;
    }
}

// Every fault of a file, in the file's order, each at the line and column of the key or
// value at fault, or of its object; the schema's faults and the class checks alike.
TEST(Check, EveryFaultOfAFileWithItsLineAndColumn) {
    testing::TestDesktop t(/*shipped=*/true);
    t.writeDesign("Many", R"({
  "title": "Many", "name": "M", "classForm": ":Quen:Corvane",
  "page": {"w": 900, "h": 900, "children": [
    {"type": "box", "name": "one", "colour": "red"},
    {"type": "nothing", "name": "two"},
      {"type": "button", "name": "_BMessage_plain"},
    {"type": "button", "name": "_Bok_fine"},
    {"type": "box", "name": "_Nope_y", "children": [
      {"type": "text", "x": "far"}, {"type": "box", "name": "_TH_é", "z": 1}]}
  ]}
})");
    std::string out;
    // Messages are cut to 40 characters, which is why the expected ones stop in the middle of a
    // word. The file is passed with its full path but reported by its bare name.
    for (const auto& f : checkDesigns(t.desktop(), schema(), {t.dir() / "Many.json"}))
        out += f.file + ":" + std::to_string(f.line) + ":" + std::to_string(f.column) + ": " +
               f.path + ": " + severityName(f.severity) + ": " + f.message.substr(0, 40) + "\n";
    EXPECT_EQ(out,
              "Many.json:4:36: M.Page.one: error: unknown key \"colour\" on a box\n"
              "Many.json:5:6: M.Page.two: error: the kind \"type\" must be one of \"box\", \"t\n"
              "Many.json:6:7: M.Page._BMessage_plain: error: is an instance of BMessage, which "
              "define\n"
              "Many.json:6:7: M.Page._BMessage_plain: note: has no btnup and btnDown pictures "
              "beside\n"
              "Many.json:7:5: M.Page._Bok_fine: note: has no btnup and btnDown pictures beside\n"
              "Many.json:8:5: M.Page._Nope_y: error: the class \"Nope\" is not a class object o\n"
              "Many.json:9:24: M.Page._Nope_y: error: the left edge \"x\" must be a whole number\n"
              "Many.json:9:37: M.Page._Nope_y._TH_\u00e9: error: a TH instance needs an object "
              "named Hide\n"
              "Many.json:9:70: M.Page._Nope_y._TH_\u00e9: error: unknown key \"z\" on a box\n");
}

// Covers faults that belong to no object on the page: broken JSON is placed where the text ends, a
// bad window value at its key, and a missing page, having no key to point at, at the start of the
// design.
TEST(Check, FaultsOfTheFileItselfAtTheirPlace) {
    testing::TestDesktop t(/*shipped=*/true);
    struct Case {
        const char* json;
        const char* expected;
    } cases[] = {
        {"{\"title\": \"T\",\n \"page\": {\n", "Bad.json:3:1: the file: error: not valid JSON"},
        {"{\"title\": \"T\",\n \"window\": {\"x\": \"a\"}, \"page\": {}}",
         "Bad.json:2:13: the window: error: the left edge \"x\" must be a whole number"},
        {"{\"title\": \"T\"}", "Bad.json:1:1: the form: error: a design needs a \"page\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        t.writeDesign("Bad", c.json);
        auto found = checkDesigns(t.desktop(), schema(), {t.dir() / "Bad.json"});
        // Stops the test unless there is exactly one finding, since the next line reads the first
        // element.
        ASSERT_EQ(found.size(), 1u);
        const Finding& f = found[0];
        std::string shown = f.file + ":" + std::to_string(f.line) + ":" + std::to_string(f.column) +
                            ": " + f.path + ": " + severityName(f.severity) + ": " + f.message;
        // A result of 0 means the text starts with the expected part; the parser's own wording
        // after "not valid JSON" is left open.
        EXPECT_EQ(shown.rfind(c.expected, 0), 0u) << shown;
    }
}

// Instances answer only through the class form: a design that names it, or a module whose
// methods install the forwarding; a form with neither is found once, at its first instance.
TEST(Check, InstancesNeedTheClassFormKeyOrTheForwarding) {
    // The file name ties a design to a module: Forwarded.json belongs to a module that installs
    // the forwarding, Own.json to one whose install does nothing, and Alone.json to none
    // registered here.
    testing::TestDesktop t(/*shipped=*/true);
    t.desktop().addModule({"Forwarded", false, [](OpenForm& form) { installForwarding(form); }});
    t.desktop().addModule({"Own", false, [](OpenForm&) {}});
    // The first instance stands on the third line after eight spaces, hence 3:9 below. The box
    // named plain is no instance and is not counted, so "1 more" means _Bok_b. The design has no
    // name, so paths begin with its title T.
    const std::string page = R"("page": {"w": 900, "h": 900, "children": [
        {"type": "box", "name": "plain"},
        {"type": "button", "name": "_Bclose_a"}, {"type": "button", "name": "_Bok_b"}]}})";
    struct Case {
        const char* module;
        bool classFormKey;
        bool found;
    } cases[] = {{"Forwarded", false, false},
                 {"Own", false, true},
                 {"Alone", false, true},
                 {"Alone", true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.module);
        t.writeDesign(c.module, std::string(R"({"title": "T", )") +
                                    (c.classFormKey ? R"("classForm": ":Quen:Corvane", )" : "") +
                                    page);
        std::string out;
        // Keeps errors only: buttons without pictures also draw notes, which would spoil the
        // comparison with an empty text.
        for (const auto& f :
             checkDesigns(t.desktop(), schema(), {t.dir() / (std::string(c.module) + ".json")}))
            if (f.severity == Severity::Error)
                out += std::to_string(f.line) + ":" + std::to_string(f.column) + ": " + f.path +
                       ": " + f.message + "\n";
        if (c.found)
            EXPECT_EQ(out.rfind("3:9: T.Page._Bclose_a: is a class instance (and 1 more) on a form "
                                "that neither names its class form",
                                0),
                      0u)
                << out;
        else
            EXPECT_EQ(out, "");
    }
}

// The dialogs that the classes of a form's instances ask the message service for by id
// are rows of the Message table: one gone is found at each instance that would ask.
TEST(Check, DialogsTheClassesAskForAreInTheMessageTable) {
    testing::TestDesktop t(/*shipped=*/true);
    const std::string fields = R"({"type": "field", "name": "_Bfield_f"},
            {"type": "box", "name": "_TH_h", "children": [{"type": "box", "name": "HideBox"}]})";
    // Shows that both instances pass while the table is complete, so the finding after the
    // deletion can come only from the missing row.
    EXPECT_EQ(findingsOf(t, fields), "");
    {
        TCursor message;
        message.open(t.desktop(), ":Quen:Message");
        // Ends the test when the row is not there, before deleteRecord could act on some other
        // record.
        ASSERT_TRUE(message.locate("DialogId", Value("peKeyViol")));
        message.edit();
        message.deleteRecord();
    }
    // The exact comparison also shows that the TH instance stays silent: only Bfield is reported
    // for this dialog.
    EXPECT_EQ(findingsOf(t, fields),
              "F.Page._Bfield_f: error: its class Bfield asks the message service for the dialog "
              "\"peKeyViol\", which the Message table lacks\n");
}

TEST(Check, ObjectsNotNamedAsInstancesAndCompleteInstancesPass) {
    testing::TestDesktop t(/*shipped=*/true);
    // Empty output rules out notes and infos too, not just errors. The box _TH_ok passes because
    // it holds the HideBox that its class needs.
    EXPECT_EQ(findingsOf(t, R"({"type": "box", "name": "plain"}, {"type": "box", "name": "_TH_ok",
        "children": [{"type": "box", "name": "HideBox"}]})"),
              "");
}

TEST(Check, TheShippedDesignsHaveNoErrors) {
    testing::TestDesktop t(/*shipped=*/true);
    // Only errors fail here; a shipped design may still draw notes or infos. EXPECT_NE lets the
    // loop go on, so one run lists each error with its file and path.
    for (const auto& f : checkDesigns(t.desktop(), schema(), designFiles(t.dir())))
        EXPECT_NE(f.severity, Severity::Error) << f.file << ": " << f.path << ": " << f.message;
}

}  // namespace
}  // namespace quen
