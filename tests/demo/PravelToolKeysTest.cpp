// While the date tool or the list tool is waited on, the keyboard belongs to it: keys and
// typing sent then change nothing on the demonstration form behind it, and the pick still
// lands where it did.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "host/desktop/Desktop.h"
#include "host/desktop/OpenForm.h"
#include "host/objects/Object.h"
#include "host/objects/TableFrame.h"
#include "host/tables/TableServices.h"
#include "tests/support/TestDesktop.h"

namespace quen {
namespace {

using testing::TestDesktop;

// What a person might send while a tool is open, meaning it for the form behind.
constexpr const char* kStrayKeys =
    "type \"stray\"\n"
    "key Backspace\n"
    "key Down\n"
    "key CtrlDelete\n"
    "type \"x\"\n";

std::size_t records(TestDesktop& t, const char* box) {
    auto* frame = dynamic_cast<TableFrame*>(
        t.desktop().findForm("quenexample")->root().find(box)->findMatching("_LT_*"));
    return frame ? frame->recordCount() : 0;
}

std::size_t currentRecord(TestDesktop& t, const char* box) {
    auto* frame = dynamic_cast<TableFrame*>(
        t.desktop().findForm("quenexample")->root().find(box)->findMatching("_LT_*"));
    return frame ? frame->currentRow() : 0;
}

TEST(DemoToolKeys, KeysSentWhileAToolIsOpenLeaveTheFormBehindAlone) {
    struct Case {
        const char* name;
        std::string focus;  // where the focus is on the form before the tool opens
        std::string open;   // opens the tool
        std::string pick;   // the pick, then what it must have written
    } cases[] = {
        {"the list tool over a plain field", "press Analyte.ListField\n",
         "press mainlist._DL_*\nexpect form \"Select an item\" shown\n",
         "pick \"Old piano keys\"\nexpect form \"Select an item\" hidden\n"
         "expect value mainlist.ListField \"Old piano keys\"\n"},
        {"the date tool over a plain field", "press mainlist.ListField\n",
         "press mainlist3._DDate_*\nexpect form \"DateTool\" shown\n",
         "press s21\nexpect form \"DateTool\" hidden\n"
         "expect value mainlist3.ListField \"01/15/1994\"\n"},
        // The focus in a frame in edit mode: Ctrl+Delete there would delete a record.
        {"the list tool over a frame being edited", "press fr._LT_*.TheRecord.a\nkey F9\n",
         "press mainlist._DL_*\nexpect form \"Select an item\" shown\n",
         "pick \"Old piano keys\"\nexpect value mainlist.ListField \"Old piano keys\"\n"},
        {"the date tool over a frame being edited", "press mybox._LT_*.TheRecord.TabName\nkey F9\n",
         "press mainlist3._DDate_*\nexpect form \"DateTool\" shown\n",
         "press s21\nexpect value mainlist3.ListField \"01/15/1994\"\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestDesktop t(/*shipped=*/true);
        t.play("open Pravel\n" + c.focus);
        Object* focus = t.desktop().focus();
        ASSERT_NE(focus, nullptr);
        const std::string focusValue = focus->value().asString();
        const std::size_t tagged = records(t, "fr"), untagged = records(t, "mybox");
        const std::size_t taggedAt = currentRecord(t, "fr"), untaggedAt = currentRecord(t, "mybox");
        t.play(c.open + kStrayKeys + c.pick + "expect nodialog\n");
        EXPECT_EQ(t.desktop().focus(), focus) << "the focus comes back where it was";
        EXPECT_EQ(focus->value().asString(), focusValue);
        EXPECT_EQ(records(t, "fr"), tagged);
        EXPECT_EQ(records(t, "mybox"), untagged);
        EXPECT_EQ(currentRecord(t, "fr"), taggedAt);
        EXPECT_EQ(currentRecord(t, "mybox"), untaggedAt);
        EXPECT_EQ(t.transcript().find("Delete record"), std::string::npos);
    }
}

// The list tool's own keys move its current item without picking, and Enter picks it;
// Escape closes either tool without a pick, as closing its window does.
TEST(DemoToolKeys, TheListToolsKeysMoveItsItemAndEscapeClosesEitherTool) {
    TestDesktop probe(/*shipped=*/true);
    probe.play("open Pravel\n");
    auto texts = readColumn(probe.desktop(), ":Quen:TABTEXT.Text");
    ASSERT_GE(texts.size(), 4u);
    const std::string last = texts.back();
    struct Case {
        const char* keys;
        std::string current;  // the list tool's item afterwards
    } cases[] = {
        {"key Home\n", texts[0]},
        {"key Home\nkey Down\nkey Down\n", texts[2]},
        {"key Home\nkey Down\nkey Down\nkey Up\n", texts[1]},
        {"key End\n", last},
        {"key End\nkey Down\n", last},
        {"key Home\nkey Up\n", texts[0]},
        {"key Home\nkey PageDown\nkey PageUp\n", texts[0]},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        TestDesktop t(/*shipped=*/true);
        t.play(std::string("open Pravel\npress mainlist._DL_*\n") + c.keys +
               "expect form \"Select an item\" shown\nexpect value ListField \"" + c.current +
               "\"\nkey Escape\nexpect form \"Select an item\" closed\nexpect nodialog\n"
               "expect value mainlist.ListField \"\"\n");
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.keys) + "Enter");
        TestDesktop t(/*shipped=*/true);
        t.play(std::string("open Pravel\npress mainlist._DL_*\n") +
               "type \"stray\"\nkey Backspace\nkey CtrlDelete\n" + c.keys +
               "key Enter\nexpect form \"Select an item\" hidden\nexpect nodialog\n"
               "expect value mainlist.ListField \"" +
               c.current + "\"\n");
    }
    struct Tool {
        const char* open;
        const char* title;
        const char* field;
        const char* before;
    } tools[] = {
        {"press mainlist._DL_*\n", "Select an item", "mainlist.ListField", ""},
        {"press mainlist3._DDate_*\n", "DateTool", "mainlist3.ListField", "01/13/1994"},
    };
    for (const auto& tool : tools) {
        SCOPED_TRACE(tool.title);
        TestDesktop t(/*shipped=*/true);
        t.play(std::string("open Pravel\n") + tool.open + "key Down\nkey Escape\nexpect form \"" +
               tool.title + "\" closed\nexpect nodialog\nexpect value " + tool.field + " \"" +
               tool.before + "\"\n");
    }
}

// The date tool's arrows move the pressed day, by a day or a week and on into the next or
// previous month, and Enter picks it; the keys meant for the form behind change nothing.
TEST(DemoToolKeys, TheDateToolsArrowsMoveThePressedDayAndEnterPicksIt) {
    struct Case {
        const char* keys;
        const char* picked;  // from 01/13/1994
    } cases[] = {
        {"", "01/13/1994"},
        {"key Right\n", "01/14/1994"},
        {"key Left\nkey Left\n", "01/11/1994"},
        {"key Down\n", "01/20/1994"},
        {"key Up\n", "01/06/1994"},
        {"key Up\nkey Up\n", "12/30/1993"},
        {"key Down\nkey Down\nkey Down\n", "02/03/1994"},
        {"key Down\nkey Down\nkey Down\nkey Up\n", "01/27/1994"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        TestDesktop t(/*shipped=*/true);
        t.play("open Pravel\npress mainlist.ListField\n");
        const std::size_t tagged = records(t, "fr");
        t.play(std::string("press mainlist3._DDate_*\nexpect form \"DateTool\" shown\n") +
               "type \"stray\"\nkey Backspace\nkey CtrlDelete\n" + c.keys +
               "key Enter\nexpect form \"DateTool\" hidden\nexpect nodialog\n"
               "expect value mainlist3.ListField \"" +
               c.picked + "\"\nexpect value mainlist.ListField \"\"\n");
        EXPECT_EQ(records(t, "fr"), tagged);
    }
}

}  // namespace
}  // namespace quen
