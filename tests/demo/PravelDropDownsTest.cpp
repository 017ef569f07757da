// The demonstration form's seven drop-down buttons: lists from a table column, table-driven
// lookups, dates from the date tool, and the confirming list switched by its check box.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/core/Dates.h"
#include "host/desktop/Desktop.h"
#include "host/desktop/OpenForm.h"
#include "host/objects/Object.h"
#include "host/tables/TableServices.h"
#include "tests/support/TestDesktop.h"

namespace quen {
namespace {

using testing::TestDesktop;

constexpr const char* kOwnList =
    "expect items List \"this\" \"is\" \"my\" \"own\" \"private\" \"lookup\" \"list\"\n";

// The date tool's cell for a day of the month that it shows: row by row from Sunday.
std::string dayCell(Date month, int day) {
    return "s" + std::to_string(dowOrd(makeDate(yearOf(month), monthOf(month), 1)) - 1 + day);
}

class DemoDropDowns : public ::testing::Test {
  protected:
    void SetUp() override { t.play("open Pravel\n"); }
    TestDesktop t{/*shipped=*/true};
};

TEST_F(DemoDropDowns, ListsAndLookupsFillTheFieldBesideTheirButton) {
    Desktop& d = t.desktop();
    auto names = readColumn(d, ":Quen:TABTEXT.TabName");
    auto labels = readColumn(d, ":Quen:TABTEXT.TextLabel");
    auto texts = readColumn(d, ":Quen:TABTEXT.Text");
    ASSERT_EQ(names.size(), texts.size());
    std::vector<std::string> idFirst, descriptionFirst;
    for (std::size_t i = 0; i < names.size(); ++i) {
        idFirst.push_back(names[i] + " : " + texts[i]);
        descriptionFirst.push_back(labels[i] + " : " + names[i]);
    }
    struct Case {
        const char* what;
        const char* box;
        const std::vector<std::string>& offered;
        std::size_t pick;  // which line the person picks
        std::string written;
    } cases[] = {
        {"DL into a field, from TabText.Text", "mainlist", texts, 1, texts[1]},
        {"DL into a text, from TabText.Text", "mainlist2", texts, 4, texts[4]},
        // Id first, the id handed back with the blank the separator leaves.
        {"Dlook TABTEXT", "Analyte", idFirst, 1, names[1] + " "},
        // Description first, the description handed back.
        {"Dlook TABTEXT2", "Analyte1", descriptionFirst, 4, labels[4] + " "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string items;
        for (const auto& i : c.offered) items += " \"" + i + "\"";
        std::string box = c.box;
        t.play("press " + box + "._D*\nexpect form \"Select an item\" shown\nexpect items List" +
               items + "\npick \"" + c.offered[c.pick] +
               "\"\n"
               "expect form \"Select an item\" hidden\n"
               "expect value " +
               box + ".ListField \"" + c.written + "\"\n");
    }
}

// The two date buttons share tag 71, the two lookup buttons tag 83: each still fills only
// the field in its own box.
TEST_F(DemoDropDowns, ButtonsSharingATagEachFillTheirOwnField) {
    Date now = t.clock().today();
    t.play(
        "press mainlist3._DDate_*\n"
        "expect form \"DateTool\" shown\n"
        "expect value month \"Jan\"\n"
        "expect value year \"1994\"\n"
        "press s21\n"
        "expect form \"DateTool\" hidden\n"
        "expect value mainlist3.ListField \"01/15/1994\"\n"
        "expect value fred.ListField \"\"\n"
        // Blank: the date tool starts from today.
        "press fred._DDate_*\n"
        "expect value month \"" +
        moy(now) + "\"\npress " + dayCell(now, 15) +
        "\n"
        "expect value fred.ListField \"" +
        formatDate(makeDate(yearOf(now), monthOf(now), 15)) +
        "\"\n"
        "expect value mainlist3.ListField \"01/15/1994\"\n"
        "press Analyte1._DLook_*\n"
        "pick \"Deep red : Crimson\"\n"
        "press Analyte._DLook_*\n"
        "pick \"Plum : Late summer fruit\"\n"
        "expect value Analyte.ListField \"Plum \"\n"
        "expect value Analyte1.ListField \"Deep red \"\n"
        "expect name mainlist3._DDate_* \"_DDate_¬71\"\n"
        "expect name fred._DDate_* \"_DDate_¬71\"\n"
        "expect name Analyte._DLook_* \"_DLook_¬83\"\n"
        "expect name Analyte1._DLook_* \"_DLook_¬83\"\n");
}

TEST_F(DemoDropDowns, TheConfirmingListAsksOnlyWhileConfirmChangeIsTicked) {
    struct Case {
        const char* name;
        const char* before;  // presses on the check box
        const char* answer;  // "" when no question may come
        bool changed;
    } cases[] = {
        {"the box never changed", "", "", true},
        {"ticked, answered Yes", "press mainlist1._BConfirm_*\n", "Yes", true},
        {"ticked, answered No", "press mainlist1._BConfirm_*\n", "No", false},
        {"ticked and cleared", "press mainlist1._BConfirm_*\npress mainlist1._BConfirm_*\n", "",
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestDesktop own(/*shipped=*/true);
        std::string answer;
        if (*c.answer)
            answer = std::string(
                         "expect dialog question \"Change Value\" \"Do you want to change the "
                         "value to lookup ? \"\n"
                         "answer ") +
                     c.answer + "\n";
        if (*c.answer && !c.changed)
            answer +=
                "expect dialog stop \"Value not changed\" \"The change value was cancelled\"\n"
                "answer OK\n";
        own.play(std::string("open Pravel\n") + c.before + "press mainlist1._DLConfirm_*\n" +
                 kOwnList + "pick \"lookup\"\n" + answer +
                 "expect nodialog\n"
                 "expect value mainlist1.ListField \"" +
                 (c.changed ? "lookup" : "") + "\"\n");
    }
}

// The drop-down field under the confirming button is the host's own: its left part opens
// the host's menu of the same items, and no class asks anything.
TEST_F(DemoDropDowns, TheFieldUnderTheConfirmingButtonIsAHostDropDownOfTheSameItems) {
    t.play(
        "press mainlist1._BConfirm_*\n"
        "press mainlist1.ListField\n"
        "expect menu \"this\" \"is\" \"my\" \"own\" \"private\" \"lookup\" \"list\"\n"
        "pick \"my\"\n"
        "expect nodialog\n"
        "expect value mainlist1.ListField \"my\"\n");
}

}  // namespace
}  // namespace quen
