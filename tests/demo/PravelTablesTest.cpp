// The demonstration form's two table frames: the record bar following the current record,
// the grid taking the bar's colour while editing, deletes confirmed while the check box in
// their box says so, and the untagged frame sharing its first handle with the tagged one.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "host/desktop/Desktop.h"
#include "host/desktop/OpenForm.h"
#include "host/objects/TableFrame.h"
#include "tests/support/TestDesktop.h"

namespace quen {
namespace {

using testing::TestDesktop;

constexpr const char* kDeleteQuestion =
    "expect dialog question \"Delete record\" \"Delete this record? It cannot be brought back.\"\n";

// The two frames as scripts name them, with the first records of the sample table.
constexpr const char* kTagged = "fr._LT_*";
constexpr const char* kUntagged = "mybox._LT_*";

class DemoTables : public ::testing::Test {
  protected:
    void SetUp() override { t.play("open Pravel\n"); }

    std::size_t records(const char* box) {
        auto* frame = dynamic_cast<TableFrame*>(
            t.desktop().findForm("quenexample")->root().find(box)->findMatching("_LT_*"));
        return frame ? frame->recordCount() : 0;
    }

    long questions() const {
        const auto& lines = const_cast<TestDesktop&>(t).desktop().transcript().lines();
        return std::count(lines.begin(), lines.end(),
                          "dialog question \"Delete record\" \"Delete this record? It cannot be "
                          "brought back.\"");
    }

    // Puts the frame into edit mode from its first field and deletes its current record.
    static std::string deleteIn(const std::string& frame, const std::string& field) {
        return "press " + frame + ".TheRecord." + field + "\nkey F9\nkey CtrlDelete\n";
    }

    TestDesktop t{/*shipped=*/true};
};

// The bar covers the current record inset 70 twips at each side, 350 ms after it arrives.
TEST_F(DemoTables, TheRecordBarFollowsTheCurrentRecordOfEachFrame) {
    struct Case {
        const char* frame;
        const char* field;
        const char* bar;
        const char* barAt;  // after two moves down
    } cases[] = {
        {kTagged, "a", "fr.RecordBar", "100 767 2559 180"},
        {kUntagged, "TabName", "mybox.RecordBar", "68 676 3296 180"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frame);
        t.play(std::string("press ") + c.frame + ".TheRecord." + c.field +
               "\nkey Down\nwait 100\nkey Down\n"
               "expect hidden " +
               c.bar + "\nwait 349\nexpect hidden " + c.bar + "\nwait 1\nexpect visible " + c.bar +
               "\nexpect at " + c.bar + " " + c.barAt + "\n");
    }
    t.play("expect value fr._LT_*.TheRecord.a \"Coral\"\n");
}

// Opening is no record arrival and LT has no open handler: the open calls no OInit on LT, and
// until a record arrives each bar stands, shown, where the design put it.
TEST(DemoTablesOpen, EachBarStandsAtItsDesignPlaceUntilARecordArrives) {
    TestDesktop t{/*shipped=*/true};
    t.desktop().setTrace(true);
    t.play(
        "open Pravel\n"
        "expect visible fr.RecordBar\nexpect at fr.RecordBar 100 1307 2559 180\n"
        "expect visible mybox.RecordBar\nexpect at mybox.RecordBar 68 316 3296 180\n"
        "wait 1000\nexpect at fr.RecordBar 100 1307 2559 180\n");
    long oinits = 0;
    for (const std::string& line : t.desktop().transcript().lines()) {
        if (line.find("OInit on receiver from Corvane.Page.Blank.Bfield.LT") == std::string::npos)
            continue;
        ++oinits;
        EXPECT_NE(line.find(": nothing holds it"), std::string::npos) << line;
    }
    EXPECT_EQ(oinits, 2) << "one look-up for each frame's open";
    t.desktop().setTrace(false);
    t.play(
        "press fr._LT_*.TheRecord.a\nkey Down\nexpect hidden fr.RecordBar\nwait 350\n"
        "expect visible fr.RecordBar\nexpect at fr.RecordBar 100 587 2559 180\n");
}

TEST_F(DemoTables, WhileAFrameIsEditedItsGridTakesTheColourOfItsBar) {
    t.play(
        "press mybox._LT_*.TheRecord.Text\n"
        "key F9\n"
        "expect grid mybox._LT_* 0 255 255\n"
        "key F9\n"
        "expect grid mybox._LT_* 0 0 0\n"
        "press fr._LT_*.TheRecord.c\n"
        "key F9\n"
        "expect grid fr._LT_* 255 255 255\n");
}

TEST_F(DemoTables, DeletesAreConfirmedOnceWhileConfirmDeleteIsTicked) {
    struct Case {
        const char* name;
        const char* before;  // what the person does to the check box first
        const char* answer;  // "" when no question may come
        bool deleted;
    } cases[] = {
        {"the box never changed", "", "", true},
        {"ticked, answered No", "press fr._BConfirm_*\n", "No", false},
        {"ticked, answered Yes", "press fr._BConfirm_*\n", "Yes", true},
        {"ticked and cleared again", "press fr._BConfirm_*\npress fr._BConfirm_*\n", "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestDesktop own(/*shipped=*/true);
        std::string answer =
            *c.answer ? std::string(kDeleteQuestion) + "answer " + c.answer + "\n" : std::string();
        own.play(std::string("open Pravel\n") + c.before + deleteIn(kTagged, "a") + answer +
                 "expect nodialog\n"
                 "expect value fr._LT_*.TheRecord.a \"" +
                 (c.deleted ? "Azure" : "Amber") + "\"\n");
        const auto& lines = own.desktop().transcript().lines();
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [](const std::string& l) {
                                    return l.rfind("dialog question \"Delete record\"", 0) == 0;
                                }),
                  *c.answer ? 1 : 0)
            << "asked once, by the frame's class";
    }
}

// Nothing has been registered when the class form has just opened: the untagged frame's
// first delete reads its flag, which registers it with handle 1, the tagged frame's. From
// then on the check box in fr governs deletes in both frames.
TEST_F(DemoTables, TheUntaggedFrameSharesHandleOneWithTheTaggedFrameFromItsFirstDelete) {
    t.play(
        "expect name mybox._LT_* \"_LT_2\"\n"
        "press fr._BConfirm_*\n" +
        deleteIn(kUntagged, "TabName") + kDeleteQuestion +
        "answer No\n"
        "expect name mybox._LT_* \"_LT_2¬1\"\n"
        "expect name fr._LT_* \"_LT_¬1\"\n"
        "key CtrlDelete\n" +
        kDeleteQuestion +
        "answer Yes\n"
        "expect value mybox._LT_*.TheRecord.TabName \"Azure\"\n"
        // Clearing the box in fr switches confirmation off for the other frame as well.
        "press fr._BConfirm_*\n"
        "press mybox._LT_*.TheRecord.TabName\n"
        "key CtrlDelete\n"
        "expect nodialog\n"
        "expect value mybox._LT_*.TheRecord.TabName \"Coral\"\n");
    EXPECT_EQ(records("mybox"), 8u);
    EXPECT_EQ(records("fr"), 8u) << "both frames show the one table";
}

// Closed and opened again while the class form stays open: the untagged frame's
// registration takes the oldest handle the form gave back, the first tagged instance's.
TEST_F(DemoTables, AfterAReopeningTheUntaggedFrameTakesTheOldestHandleGivenBack) {
    t.play("press Box2.fred1._Bclose*\nexpect form \"quenexample\" closed\nopen Pravel\n" +
           deleteIn(kUntagged, "TabName") +
           "expect nodialog\n"
           "expect name mybox._LT_* \"_LT_2¬67\"\n"
           "expect name Box1.fred1._BLatch* \"_BLatch_myclose¬67\"\n");
    EXPECT_EQ(questions(), 0);
}

}  // namespace
}  // namespace quen
