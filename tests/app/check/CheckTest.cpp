// quen check: one small broken design per kind of finding, and the shipped designs clean.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>

#include "app/check/Check.h"
#include "app/check/DesignSchema.h"
#include "classform/Forwarding.h"
#include "host/core/Failure.h"
#include "host/core/Limits.h"
#include "host/desktop/OpenForm.h"
#include "host/tables/TCursor.h"
#include "tests/support/RunQuen.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestDesktop.h"

namespace quen {
namespace {

// The static is built on the first call and shared by the tests after that, so the published
// schema is read once. A schema that could not be used would throw here, in whichever test asks
// first.
const DesignSchema& schema() {
    static const DesignSchema published(QUEN_SOURCE_DIR "/docs/design.schema.json");
    return published;
}

// Wraps the given objects in a complete form and returns one line per finding, without its
// position. The name "F" makes the paths start with "F.Page". The design names its class form, so
// instances are not also reported for lacking one. Each call overwrites Broken.json, which lets a
// test check the same desktop again.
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
        // A fresh desktop for each case keeps one case's files and tables out of the next.
        testing::TestDesktop t(/*shipped=*/true);
        std::string out = findingsOf(t, c.objects);
        // Searching for the fragment lets a case bring other findings along, such as the note
        // about missing pictures that several buttons earn.
        EXPECT_NE(out.find(c.expected), std::string::npos) << out;
    }
}

// Every fault of a file, in the file's order, each at the line and column of the key or
// value at fault, or of its object; the schema's faults and the class checks alike.
TEST(Check, EveryFaultOfAFileWithItsLineAndColumn) {
    testing::TestDesktop t(/*shipped=*/true);
    // The uneven indentation is part of the test, as it moves the expected columns; reformatting
    // this text breaks them. On the second object line the key "colour" starts at column 36, after
    // 4 spaces, 16 characters up to the name and 15 more up to the key.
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

// What the schema refuses, each value at its own line and column with a message in the
// design's terms; all the faults of an object, those inside one the loader leaves out at
// its first among them; a fault the loader finds as well is listed once.
TEST(Check, TheSchemaFindsEachFaultAtItsValue) {
    // Puts the objects on a line of their own, so an expected position "2:" means the first line
    // of a case and "3:" its second. The form has no name, and its paths start with the title "T"
    // instead.
    auto objects = [](const std::string& lines) {
        return "{\"title\": \"T\", \"page\": {\"children\": [\n" + lines + "\n]}}";
    };
    // The first case holds sound objects and expects nothing, which guards against false findings.
    // In the colour case the third part starts at column 47: "color" is at 30, the first 0 at 40,
    // the second at 44 because of the doubled space, and 256 at 47. The height 1000001 is one past
    // its limit.
    struct Case {
        const char* name;
        std::string design;
        const char* expected;
    } cases[] = {
        {"a sound object of every kind",
         objects(R"({"type": "box", "name": "b", "x": -5, "w": 10, "color": [0, 128, 255],
  "frame": "Inside3D", "font": {"family": "Arial", "size": 9, "bold": true}, "comment": 1},
 {"type": "FIELD", "display": "checkbox", "checked": "J", "unchecked": "N", "table": ":Quen:TABTEXT.DB", "field": "Text"},
 {"type": "field", "display": "dropdown", "children": [{"type": "list", "name": "List", "items": ["a", ""]}]},
 {"type": "tableFrame", "table": ":Quen:TABTEXT.DB", "grid": [1, 2, 3], "children": [{"type": "record"}]},
 {"type": "bitmap", "picture": "a.svg"}, {"type": "line", "color": "transparent"}, {"type": "header"},
 {"type": "text", "text": "t"}, {"type": "button", "value": "v", "enabled": false})"),
         ""},
        {"unknown keys, each of them",
         objects(R"({"type": "field", "name": "f", "Colr": 1, "sise": 2})"),
         "2:32: T.Page.f: unknown key \"Colr\" on a field\n"
         "2:43: T.Page.f: unknown key \"sise\" on a field\n"},
        {"a key of another kind",
         objects(R"({"type": "box", "name": "b", "grid": [0, 0, 0], "items": []})"),
         "2:30: T.Page.b: \"grid\" belongs to a table frame, not to a box\n"
         "2:49: T.Page.b: \"items\" belongs to a list, not to a box\n"},
        {"check values on a field not shown as a check box",
         objects(R"({"type": "field", "name": "f", "display": "plain", "checked": "Y"})"),
         "2:52: T.Page.f: \"checked\" belongs to a check box field, not to a field\n"},
        {"every fault of an object the loader leaves out at its first",
         objects(R"({"type": "box", "name": "b", "w": "wide", "h": 1000001, "visible": 0})"),
         "2:30: T.Page.b: the width \"w\" must be a whole number from -1000000 to 1000000, not "
         "\"wide\"\n"
         "2:43: T.Page.b: the height \"h\" must be a whole number from -1000000 to 1000000, not "
         "1000001\n"
         "2:57: T.Page.b: the visible \"visible\" must be true or false, not 0\n"},
        {"faults inside an object the loader leaves out",
         objects(R"({"type": "box", "name": "b", "x": "a", "children": [
  {"type": "text", "name": "t", "txt": 1}, "box"]})"),
         "2:30: T.Page.b: the left edge \"x\" must be a whole number from -1000000 to 1000000, "
         "not \"a\"\n"
         "3:33: T.Page.b.t: unknown key \"txt\" on a text\n"
         "3:44: T.Page.b: item 2 of the children \"children\" must be an object, not "
         "\"box\"\n"},
        {"a colour part at the part",
         objects(R"({"type": "box", "name": "b", "color": [0,  0, 256]})"),
         "2:47: T.Page.b: item 3 of the colour \"color\" must be a whole number from 0 to 255, "
         "not 256\n"},
        {"an unknown colour", objects(R"({"type": "box", "name": "b", "color": "mauve"})"),
         "2:30: T.Page.b: the colour \"color\" must be one of \"gray\", \"grey\", \"white\", "
         "\"black\", \"yellow\", \"cyan\", \"darkgray\", \"red\", \"green\", \"blue\" or "
         "\"transparent\" in any letter case, or a list of 3 whole numbers from 0 to 255, not "
         "\"mauve\"\n"},
        {"an item that is no text, and a font of the wrong kind",
         objects(R"({"type": "list", "name": "l", "items": ["a", 2], "font": {"size": "8"}})"),
         "2:46: T.Page.l: item 2 of the items \"items\" must be a text, not 2\n"
         "2:59: T.Page.l: the font size \"size\" must be a whole number from -2147483648 to "
         "2147483647, not \"8\"\n"},
        {"a picture in a folder",
         objects(R"({"type": "bitmap", "name": "p", "picture": "sub/x.svg"})"),
         "2:33: T.Page.p: the picture \"picture\" is \"sub/x.svg\", but a picture is a plain "
         "file name in the pictures folder, with no \"/\", \"\\\" or \"..\"\n"},
        {"an unknown kind, and an object without one", objects(R"({"type": "gizmo", "name": "g"},
 {"name": "n"})"),
         "2:2: T.Page.g: the kind \"type\" must be one of \"box\", \"text\", \"field\", "
         "\"button\", "
         "\"bitmap\", \"line\", \"list\", \"tableFrame\", \"record\" or \"header\" in any "
         "letter case, not \"gizmo\"\n"
         "3:2: T.Page.n: an object needs a \"type\"\n"},
        {"the form's own keys",
         "{\"title\": \"\", \"classForm\": 7,\n \"window\": {\"frame\": \"sizable\", "
         "\"modal\": \"yes\"}, \"page\": {\"picture\": \"a.svg\"}}",
         "1:2: the form: the title \"title\" must be a text that is not empty, not \"\"\n"
         "1:15: the form: the class form \"classForm\" must be a text that is not empty, not 7\n"
         "2:13: the window: the window frame \"frame\" must be one of \"normal\", \"dialog\", "
         "\"none\" or \"\" in any letter case, not \"sizable\"\n"
         "2:33: the window: the modal \"modal\" must be true or false, not \"yes\"\n"
         "2:59: the page: \"picture\" belongs to a bitmap, not to a page\n"},
        {"a page of another kind, which leaves out all it holds",
         "{\"title\": \"T\", \"page\": {\"type\": \"box\", \"children\": [{\"type\": "
         "\"text\", \"name\": \"t\", \"txt\": 1}]}}",
         "1:25: the page: the kind \"type\" must be \"page\" in any letter case, not \"box\"\n"
         "1:83: the page: unknown key \"txt\" on a text\n"},
        {"a design without its page", "{\"title\": \"T\"}",
         "1:1: the form: a design needs a \"page\"\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing::TestDesktop t(/*shipped=*/true);
        t.writeDesign("Bad", c.design);
        std::string out;
        for (const auto& f : checkDesigns(t.desktop(), schema(), {t.dir() / "Bad.json"}))
            if (f.severity == Severity::Error)
                out += std::to_string(f.line) + ":" + std::to_string(f.column) + ": " + f.path +
                       ": " + f.message + "\n";
        EXPECT_EQ(out, c.expected);
    }
}

// A schema that cannot be read or used stops quen check with the reason and the file.
TEST(Check, TheSchemaMissingOrUnusableIsAClearError) {
    const testing::TempFolder dir("schema");
    // A folder with a file's name exists but cannot be read as a file, which has to give another
    // reason than a missing one.
    std::filesystem::create_directories(dir / "folder.json");
    struct Case {
        const char* file;
        const char* text;  // none for a file not written
        const char* expected;
    } cases[] = {
        {"none.json", nullptr, "none.json cannot be read: there is no such file"},
        {"folder.json", nullptr, "folder.json cannot be read: it is not a file"},
        {"cut.json", "{\"$schema\": ", "cut.json: not valid JSON"},
        {"newer.json", R"({"$schema": "https://json-schema.org/draft/2020-12/schema"})",
         "newer.json is not a draft-07 JSON Schema"},
        {"bare.json", "{}", "bare.json is not a draft-07 JSON Schema"},
        {"broken.json",
         R"({"$schema": "http://json-schema.org/draft-07/schema#", "properties": {"a": 5}})",
         "broken.json cannot be used: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // A null text means the case writes nothing: either the file is to be missing, or the name
        // already belongs to the folder made above.
        if (c.text) std::ofstream(dir / c.file) << c.text;
        try {
            DesignSchema unusable(dir / c.file);
            // Reached only if the constructor accepts the file. ADD_FAILURE does not leave the
            // loop, so the other cases still run.
            ADD_FAILURE() << "the schema was taken";
        } catch (const Failure& f) {
            const std::string message = f.what();
            // rfind with position 0 can match at the very start only, so this asks whether the
            // message begins with the full path of the schema.
            EXPECT_EQ(message.rfind("the design schema " + (dir / c.file).string(), 0), 0u)
                << message;
            EXPECT_NE(message.find(c.expected), std::string::npos) << message;
        }
    }
    // A pattern the validator cannot compile is met only when a design is checked.
    std::ofstream(dir / "pattern.json")
        << R"x({"$schema": "http://json-schema.org/draft-07/schema#", "pattern": "(?<n>a)"})x";
    // The constructor has to succeed here, as it stands outside the try block; the failure is
    // expected from check alone.
    const DesignSchema pattern(dir / "pattern.json");
    try {
        pattern.check("b");
        ADD_FAILURE() << "the pattern was used";
    } catch (const Failure& f) {
        EXPECT_NE(std::string(f.what()).find("pattern.json cannot be used: "), std::string::npos)
            << f.what();
    }
    // quen check says so and checks nothing.
    setenv("QUEN_DESIGN_SCHEMA", (dir / "none.json").c_str(), 1);
    Outcome o = runQuen({"check"});
    unsetenv("QUEN_DESIGN_SCHEMA");
    // Status 2 means that the check could not be done, as opposed to the status 1 that the nesting
    // test below expects for a design with an error. The empty output shows that no design was
    // reported on.
    EXPECT_EQ(o.status, 2);
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(o.err, "quen check: the design schema " + (dir / "none.json").string() +
                         " cannot be read: there is no such file\n");
}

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
        // Exactly one finding is allowed, and the test must stop here otherwise, because the next
        // line takes the first element.
        ASSERT_EQ(found.size(), 1u);
        const Finding& f = found[0];
        std::string shown = f.file + ":" + std::to_string(f.line) + ":" + std::to_string(f.column) +
                            ": " + f.path + ": " + severityName(f.severity) + ": " + f.message;
        EXPECT_EQ(shown.rfind(c.expected, 0), 0u) << shown;
    }
}

// Instances answer only through the class form: a design that names it, or a module whose
// methods install the forwarding; a form with neither is found once, at its first instance.
TEST(Check, InstancesNeedTheClassFormKeyOrTheForwarding) {
    testing::TestDesktop t(/*shipped=*/true);
    // The modules are matched to designs by name: the loop below writes Forwarded.json and
    // Own.json to go with them. One installs the forwarding in its callback, the other does
    // nothing.
    t.desktop().addModule({"Forwarded", false, [](OpenForm& form) { installForwarding(form); }});
    t.desktop().addModule({"Own", false, [](OpenForm&) {}});
    const std::string page = R"("page": {"w": 900, "h": 900, "children": [
        {"type": "box", "name": "plain"},
        {"type": "button", "name": "_Bclose_a"}, {"type": "button", "name": "_Bok_b"}]}})";
    // "Alone" has no module at all and appears twice, the second time with the class form key. The
    // key is then the one difference between the two rows, so it alone turns the finding into a
    // pass.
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
        for (const auto& f :
             checkDesigns(t.desktop(), schema(), {t.dir() / (std::string(c.module) + ".json")}))
            if (f.severity == Severity::Error)
                out += std::to_string(f.line) + ":" + std::to_string(f.column) + ": " + f.path +
                       ": " + f.message + "\n";
        // Two instances give one finding, placed at the first, with the other counted in "(and 1
        // more)".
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
    // The same objects pass while the table is complete, so the finding further down can only come
    // from the row deleted in between.
    EXPECT_EQ(findingsOf(t, fields), "");
    {
        // The block ends the cursor's life before the second check opens the tables again.
        TCursor message;
        message.open(t.desktop(), ":Quen:Message");
        // Stops the test if the row is not there; going on would delete whatever record the cursor
        // stands on.
        ASSERT_TRUE(message.locate("DialogId", Value("peKeyViol")));
        message.edit();
        message.deleteRecord();
    }
    // The TH instance beside the field gets no finding, so the missing dialog is charged only to
    // the class that asks for it.
    EXPECT_EQ(findingsOf(t, fields),
              "F.Page._Bfield_f: error: its class Bfield asks the message service for the dialog "
              "\"peKeyViol\", which the Message table lacks\n");
}

TEST(Check, ObjectsNotNamedAsInstancesAndCompleteInstancesPass) {
    testing::TestDesktop t(/*shipped=*/true);
    // The plain box has no leading underscore and so is not held to any class, while the TH
    // instance has the HideBox it needs. An empty result means there is not even a note.
    EXPECT_EQ(findingsOf(t, R"({"type": "box", "name": "plain"}, {"type": "box", "name": "_TH_ok",
        "children": [{"type": "box", "name": "HideBox"}]})"),
              "");
}

TEST(Check, TheShippedDesignsHaveNoErrors) {
    testing::TestDesktop t(/*shipped=*/true);
    // Lesser findings are allowed here; only errors fail. Each design is reported with its file
    // and path, so one run lists all that is wrong.
    for (const auto& f : checkDesigns(t.desktop(), schema(), designFiles(t.dir())))
        EXPECT_NE(f.severity, Severity::Error) << f.file << ": " << f.path << ": " << f.message;
}

// Every finding of one design, each as "LINE:COLUMN: PATH: SEVERITY: MESSAGE".
std::string placedFindingsOf(testing::TestDesktop& t, const std::string& name) {
    std::string out;
    for (const auto& f : checkDesigns(t.desktop(), schema(), {t.dir() / (name + ".json")}))
        out += std::to_string(f.line) + ":" + std::to_string(f.column) + ": " + f.path + ": " +
               severityName(f.severity) + ": " + f.message + "\n";
    return out;
}

// Nesting far past the limit, in objects as a designer's boxes would nest and in bare
// lists, is refused at the limit before anything recurses through it: at the bracket that
// goes one level too deep, once, and by quen check with status 1.
TEST(Check, DeepDesignsAreRefusedAtTheNestingLimit) {
    // Each level opens two containers, an object and its list, on a line of its own. With the
    // form, the page and the outer list, a depth of 4000 makes 3 + 2 * 4000 = 8003 open
    // containers, far past the limit.
    auto objects = [](int depth) {
        std::string text = "{\"title\": \"Deep\", \"page\": {\"children\": [\n";
        for (int i = 0; i < depth; ++i) text += "{\"type\": \"box\", \"children\": [\n";
        for (int i = 0; i < depth; ++i) text += "]}";
        return text + "]}}\n";
    };
    // Everything is on one line and each level opens one list, so the bracket past a limit of 128
    // is found by column: 3 containers are open at column 40, and the 129th opens at column 166.
    auto arrays = [](int depth) {
        return "{\"title\": \"Deep\", \"page\": {\"children\": [" + std::string(depth, '[') +
               std::string(depth, ']') + "]}}\n";
    };
    // Where the container one past the limit opens.
    auto pastTheLimit = [](const std::string& text) {
        int opened = 0, line = 1;
        std::size_t lineStart = 0;
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '\n') {
                ++line;
                lineStart = i + 1;
            } else if ((text[i] == '{' || text[i] == '[') && ++opened == kMaxJsonDepth + 1) {
                return std::to_string(line) + ":" + std::to_string(i - lineStart + 1);
            }
        }
        return std::string("nowhere");
    };
    struct Case {
        const char* name;
        std::string design;
    } cases[] = {
        {"objects 4,000 deep", objects(4000)},
        {"objects 20,000 deep", objects(20000)},
        {"lists 4,000 deep", arrays(4000)},
        {"lists 20,000 deep", arrays(20000)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing::TestDesktop t(/*shipped=*/true);
        t.writeDesign("Deep", c.design);
        const std::string at = pastTheLimit(c.design);
        // The whole output is compared, so the design must yield this one finding and nothing from
        // the objects above the limit.
        EXPECT_EQ(placedFindingsOf(t, "Deep"),
                  at + ": the file: error: arrays and objects are nested deeper than 128 levels\n");
        // The alias makes the command look for the design in the test's own folder. This repeats
        // the check through the command line, where running out of stack would show as another
        // status.
        Outcome o = runQuen({"check", "--alias", "Quen=" + t.dir().string(), "Deep"});
        EXPECT_EQ(o.status, 1) << o.err;
        // Only the start is compared, as the command may print more after the finding.
        EXPECT_EQ(o.out.rfind("Deep.json:" + at + ": the file: error: arrays and objects", 0), 0u)
            << o.out;
    }
}

// A design schema nested past the limit is refused before the validator reads it.
TEST(Check, ADeepSchemaIsRefusedAtTheNestingLimit) {
    testing::TestDesktop t;
    const std::filesystem::path file = t.dir() / "deep.schema.json";
    // The temporary stream is closed at the end of the statement, so the constructor below reads a
    // complete file. The text is well-formed JSON with 20001 open containers at its deepest, so
    // depth is the reason it is refused.
    std::ofstream(file) << "{\"$schema\": \"http://json-schema.org/draft-07/schema#\", \"a\": " +
                               std::string(20000, '[') + std::string(20000, ']') + "}";
    try {
        DesignSchema deep(file);
        ADD_FAILURE() << "the schema was taken";
    } catch (const Failure& f) {
        EXPECT_EQ(std::string(f.what()), "the design schema " + file.string() +
                                             ": arrays and objects are nested deeper than 128 "
                                             "levels");
    }
}

// What a design binds to is held against the tables themselves: a table frame's table, and
// the column of each field, from its own table or its table frame's, each at its key.
TEST(Check, BindingsAreHeldAgainstTheTables) {
    auto frame = [](const std::string& table, const std::string& field) {
        return R"({"type": "tableFrame", "name": "frame", "table": ")" + table +
               R"(", "children": [
  {"type": "record", "name": "TheRecord", "children": [
    {"type": "field", "name": "cell", "field": ")" +
               field + R"("}]}]})";
    };
    // An expected text that ends in a line break is the complete output; one that does not is its
    // beginning, because the message goes on with a folder that differs from run to run. The frame
    // with the unknown alias is compared in full, which shows that its field is not reported as
    // well when the table cannot be opened.
    struct Case {
        const char* name;
        std::string objects;
        std::string expected;
    } cases[] = {
        {"a frame and a field the table holds", frame(":Quen:TABTEXT.DB", "Text"), ""},
        {"a field bound to a column its frame's table lacks", frame(":Quen:TabText", "NoSuchCol"),
         "5:39: F.Page.frame.TheRecord.cell: error: is bound to \"NoSuchCol\", which the table "
         "\":Quen:TabText\" lacks\n"},
        {"a frame naming a table the alias lacks", frame(":Quen:Msgs", "NoSuchCol"),
         "3:45: F.Page.frame: error: there is no table \":Quen:Msgs\": no file Msgs.db in "},
        {"a frame naming an alias there is not", frame(":proj:Msgs", "Text"),
         "3:45: F.Page.frame: error: the table \":proj:Msgs\" cannot be opened: there is no "
         "directory alias \"proj\"\n"},
        {"a field of its own table",
         R"({"type": "field", "name": "own", "table": ":Quen:TABTEXT", "field": "Shade"})", ""},
        {"a field bound to a column its own table lacks",
         R"({"type": "field", "name": "own", "table": ":Quen:TABTEXT", "field": "Shady"})",
         "3:64: F.Page.own: error: is bound to \"Shady\", which the table \":Quen:TABTEXT\" "
         "lacks\n"},
        {"a field of a table the alias lacks",
         R"({"type": "field", "name": "own", "table": ":Quen:Gone", "field": "Shade"})",
         "3:38: F.Page.own: error: there is no table \":Quen:Gone\": no file Gone.db in "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing::TestDesktop t(/*shipped=*/true);
        t.writeDesign("Bound", R"({"title": "Bound", "name": "F", "page": {
  "w": 9000, "h": 9000, "children": [
    )" + c.objects + "]}}");
        const std::string out = placedFindingsOf(t, "Bound");
        // The empty test comes first because back() must not be called on an empty string.
        if (c.expected.empty() || c.expected.back() == '\n')
            EXPECT_EQ(out, c.expected);
        else
            EXPECT_EQ(out.rfind(c.expected, 0), 0u) << out;
    }
}

// A design removed between the listing of the folder and its reading is passed over, and a
// folder entry gone when looked at (a link that leads nowhere looks the same) neither ends
// nor fails the listing.
TEST(Check, DesignsGoneSinceTheListingArePassedOver) {
    testing::TestDesktop t(/*shipped=*/true);
    // This design has an error on purpose. Its finding at the end proves that the check went on
    // past the removed file and did not simply stop.
    t.writeDesign("Later", R"({"title": "Later", "page": {"children": [{"type": "gizmo"}]}})");
    // The links lead to a path that does not exist, so looking at one fails just as it would for a
    // file deleted in the meantime.
    for (int i = 0; i < 20; ++i)
        std::filesystem::create_symlink(t.dir() / "nowhere",
                                        t.dir() / ("Gone" + std::to_string(i) + ".json"));
    const std::vector<std::filesystem::path> listed = designFiles(t.dir());
    // Both real designs must be listed once each despite the dead links around them.
    EXPECT_EQ(std::count(listed.begin(), listed.end(), t.dir() / "Later.json"), 1);
    EXPECT_EQ(std::count(listed.begin(), listed.end(), t.dir() / "Pravel.json"), 1);
    // The list was made before this, so it still names the file when checkDesigns comes to read
    // it.
    std::filesystem::remove(t.dir() / "Pravel.json");
    std::string out;
    // The shipped designs have no errors, as an earlier test requires, so filtering by severity
    // leaves Later.json alone. Nine characters of the message, up to the space after "kind", are
    // enough to recognise its fault.
    for (const auto& f : checkDesigns(t.desktop(), schema(), listed))
        if (f.severity == Severity::Error) out += f.file + ": " + f.message.substr(0, 9) + "\n";
    EXPECT_EQ(out, "Later.json: the kind \n");
}

}  // namespace
}  // namespace quen
