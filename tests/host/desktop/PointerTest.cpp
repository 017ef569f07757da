// What the host does with the pointer and keys by itself: ticking, picking, typing,
// the right-button menu, and what a snapshot shows.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "host/core/Constants.h"
#include "host/desktop/Desktop.h"
#include "host/desktop/Dialog.h"
#include "host/desktop/Form.h"
#include "host/desktop/Input.h"
#include "host/desktop/OpenForm.h"
#include "host/desktop/Snapshot.h"
#include "host/objects/BoxObject.h"
#include "host/objects/Event.h"
#include "host/objects/ListObject.h"
#include "host/objects/Object.h"
#include "tests/support/TestDesktop.h"

namespace quen {
namespace {

using testing::TestDesktop;

// The list of "drop" is not visible, so its items show only as a menu. The text inside "tick" has
// no name, and scripts reach it as #text1. "typed" begins with the value "old", on which the caret
// tests count.
constexpr const char* kControls =
    R"({"title": "Controls", "page": {"w": 6000, "h": 4000, "children": [
    {"type": "field", "name": "tick", "display": "checkbox", "value": "N", "x": 100, "y": 100, "w": 1500, "h": 300,
     "children": [{"type": "text", "x": 300, "y": 0, "w": 1000, "h": 300, "text": "Tick me"}]},
    {"type": "field", "name": "pickField", "display": "list", "x": 100, "y": 600, "w": 1500, "h": 1000,
     "children": [{"type": "list", "name": "choices", "x": 0, "y": 0, "w": 1500, "h": 1000,
                   "items": ["one", "two", "three"]}]},
    {"type": "field", "name": "drop", "display": "dropdown", "x": 2000, "y": 100, "w": 1500, "h": 300,
     "children": [{"type": "list", "name": "dropList", "visible": false, "items": ["red", "blue"]}]},
    {"type": "field", "name": "typed", "x": 2000, "y": 600, "w": 1500, "h": 300, "value": "old"},
    {"type": "box", "name": "hidden", "visible": false, "x": 4000, "y": 100, "w": 500, "h": 500}]}})";

class Pointer : public ::testing::Test {
  protected:
    // Opening the form last lets the module bind its handler first, so changes are recorded from
    // the first press on.
    void SetUp() override {
        t.writeDesign("Controls", kControls);
        t.desktop().addModule({"Controls", false, [this](OpenForm& form) {
                                   form.root().bind("newValue", [this](Call& call) {
                                       Event& e = call.event(0);
                                       // One pass of the event is recorded, as name=text. Without
                                       // this check a single change could add more than one entry.
                                       if (e.isPreFilter())
                                           changes.push_back(e.target().name() + "=" +
                                                             e.target().text());
                                       return Value();
                                   });
                               }});
        t.play("open Controls");
    }
    TestDesktop t;
    std::vector<std::string> changes;
};

TEST_F(Pointer, ACheckBoxFlipsBetweenItsTwoValuesAndNewValueFollows) {
    // The field starts at N. The second press lands on the text inside the field, so it also shows
    // that a press on what the check box contains flips it back.
    t.play("press tick\nexpect value tick \"Y\"\npress #text1\nexpect value tick \"N\"");
    EXPECT_EQ(changes, (std::vector<std::string>{"tick=Y", "tick=N"}));
}

TEST_F(Pointer, PickingFromAListInAFieldSetsTheFieldsValue) {
    t.play("pick \"three\"\nexpect value pickField \"three\"\nexpect value choices \"three\"");
    // The list takes the value too, but the one newValue heard comes from the field that holds it.
    EXPECT_EQ(changes, (std::vector<std::string>{"pickField=three"}));
}

TEST_F(Pointer, ADropDownFieldOffersItsListAtTheRelease) {
    t.play("press drop\nexpect menu \"red\" \"blue\"\npick \"blue\"\nexpect value drop \"blue\"");
    // Dismissing the menu keeps the value and raises no newValue, which is why a single change is
    // expected for both scripts.
    t.play("press drop\ndismiss\nexpect value drop \"blue\"");
    EXPECT_EQ(changes, (std::vector<std::string>{"drop=blue"}));
}

// A menu longer than it shows sends only its shown items; the wheel scrolls it wherever the
// pointer is, and an item it shows is picked.
TEST_F(Pointer, ALongDropDownMenuSendsItsShownItemsAndTheWheelScrollsThem) {
    std::vector<std::string> items;
    for (int i = 1; i <= 100; ++i) items.push_back("colour " + std::to_string(i));
    t.desktop().findForm("Controls")->root().find("dropList")->as<ListObject>().setItems(items);
    std::vector<nlohmann::json> menus;  // each menu published, as it changed
    // Keeps a menu only if it differs from the last one kept, so publishing for other reasons does
    // not add entries. A closed menu is null and counts as a state of its own.
    t.desktop().setSnapshotSink([&](const Published& p) {
        nlohmann::json menu = p.whole.json()["menu"];
        if (menus.empty() || menus.back() != menu) menus.push_back(std::move(menu));
    });
    // From top 1, turning 30 down gives 31, 5 back gives 26, and 50 more gives 76. The pointer is
    // over another field for the first turn. Item 80 lies within the window that starts at 76, so
    // picking it needs no further scrolling and adds no menu to the record.
    t.play(
        "press drop\nscroll typed 30\nscroll drop -5\nscroll drop 50\npick \"colour 80\"\n"
        "expect value drop \"colour 80\"");
    const int tops[] = {1, 31, 26, 76};
    // The loop below indexes into menus, so a wrong count has to stop the test here.
    ASSERT_EQ(menus.size(), std::size(tops) + 2) << "no menu, each menu, then no menu again";
    EXPECT_TRUE(menus.front().is_null());
    EXPECT_TRUE(menus.back().is_null());
    for (std::size_t i = 0; i < std::size(tops); ++i) {
        SCOPED_TRACE(tops[i]);
        const nlohmann::json& menu = menus[i + 1];
        // The top counts from 1 and the iterator from 0, hence the 1 taken off.
        const auto from = items.begin() + (tops[i] - 1);
        EXPECT_EQ(menu["items"], nlohmann::json(std::vector<std::string>(from, from + kMenuRows)));
        EXPECT_EQ(menu["top"], tops[i]);
        EXPECT_EQ(menu["count"], 100);
        EXPECT_EQ(menu["rows"], kMenuRows);
    }
}

// The open menu takes the keys: the arrows move its highlight, a letter takes it to the next
// item beginning with it, Enter picks the highlighted item and Escape closes the menu.
TEST_F(Pointer, ADropDownMenuTakesTheArrowsLettersEnterAndEscape) {
    t.desktop()
        .findForm("Controls")
        ->root()
        .find("dropList")
        ->as<ListObject>()
        .setItems({"red", "blue", "black", "green"});
    std::vector<int> highlighted;
    // Notes the highlight of each snapshot that has a menu, so a key that publishes nothing leaves
    // no number behind.
    t.desktop().setSnapshotSink([&](const Published& p) {
        const nlohmann::json menu = p.whole.json()["menu"];
        if (!menu.is_null()) highlighted.push_back(menu["current"]);
    });
    // Nothing is highlighted at first, so Enter picks nothing and the menu stays. Two Downs reach
    // blue, item 2. The letter b goes on to black, item 3, and B, in either case, wraps round to
    // blue. The last Down returns to black, which Enter picks.
    t.play(
        "press drop\nkey Enter\nexpect menu \"red\" \"blue\" \"black\" \"green\"\n"
        "key Down\nkey Down\ntype \"b\"\ntype \"B\"\nkey Down\nkey Enter\n"
        "expect value drop \"black\"");
    EXPECT_EQ(highlighted, (std::vector<int>{0, 1, 2, 3, 2, 3}));
    // Escape leaves black in place after the highlight moved, and x matches no item. In the second
    // menu End reaches item 4, Down stays there, and r wraps round to red.
    t.play(
        "press drop\nkey Up\ntype \"x\"\nkey Escape\nexpect value drop \"black\"\n"
        "press drop\nkey End\nkey Down\ntype \"r\"\nkey Enter\nexpect value drop \"red\"");
    EXPECT_EQ(changes, (std::vector<std::string>{"drop=black", "drop=red"}));
    // The menu opens at the field's value; the pointer over an item moves that one highlight,
    // and the keys go on from there.
    highlighted.clear();
    // The field holds red, so the menu opens at 1. Hovering over green makes it 4, Up goes on from
    // there to 3, hovering over blue makes it 2, and Down gives 3, which Enter picks as black.
    t.play("press drop\nhover \"green\"\nkey Up\nhover \"blue\"\nkey Down\nkey Enter");
    EXPECT_EQ(highlighted, (std::vector<int>{1, 4, 3, 2, 3}));
    EXPECT_EQ(t.desktop().findForm("Controls")->root().find("drop")->text(), "black");
}

TEST(PopupMenu, TheKeysMoveItsHighlightBetweenItsEndsKeepingItInView) {
    // Works on an OpenMenu alone, with no desktop: the keys are applied in turn to a menu of items
    // named by their numbers, and the resulting highlight and first shown item are compared. A
    // highlight of 0 means none.
    struct Case {
        const char* what;
        int count;
        std::vector<const char*> keys;
        int current;
        int top;
    } cases[] = {
        {"Down from none", 5, {"Down"}, 1, 1},
        {"Up from none", 5, {"Up"}, 5, 1},
        {"Down past the end", 3, {"Down", "Down", "Down", "Down"}, 3, 1},
        {"Up past the start", 3, {"Down", "Up", "Up"}, 1, 1},
        {"End of a long menu", 100, {"End"}, 100, 81},
        {"PageDown twice", 100, {"PageDown", "PageDown"}, 38, 19},
        {"Home after End", 100, {"End", "Home"}, 1, 1},
        {"empty", 0, {"Down", "End"}, 0, 1},
    };
    // A page moves one less than the 20 rows shown: from none, two PageDowns give 19 and then 38,
    // and the top follows to 38 - 20 + 1 = 19. End in 100 items gives top 100 - 20 + 1 = 81. With
    // no items the highlight stays 0 and the top 1.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        OpenMenu menu;
        for (int i = 1; i <= c.count; ++i) menu.items.push_back(std::to_string(i));
        // The return value says that the key belongs to the menu, not that something moved: it is
        // true even at an end and for an empty menu.
        for (const char* key : c.keys) EXPECT_TRUE(menu.moveByKey(key)) << key;
        EXPECT_EQ(menu.current, c.current);
        EXPECT_EQ(menu.top, c.top);
    }
    OpenMenu menu{{"April", "August", "May"}};
    EXPECT_FALSE(menu.moveByKey("Tab"));
    // From no highlight, a finds April, A goes on to August, and a again wraps round to April.
    // Then m finds May, and z matches nothing and leaves it there.
    for (const char* typed : {"a", "A", "a", "m", "z"}) menu.jumpTo(typed);
    EXPECT_EQ(menu.currentItem(), "May");
}

TEST(PopupMenu, ShowsAWindowOfItsItemsThatScrollsBetweenItsEnds) {
    struct Case {
        const char* what;
        int count;
        std::vector<int> scrolls;
        int top;
        int shown;
    };
    // With 100 items and 20 rows the top stays between 1 and 81. Adding 2147483647 to a top of 1
    // would overflow a 32-bit int, so the widest turns check that the limits hold without such a
    // sum. The lowest value is written as a subtraction because 2147483648 does not fit an int
    // literal.
    const Case cases[] = {
        {"short", 5, {}, 1, 5},
        {"short, wheeled", 5, {3}, 1, 5},
        {"exactly full", kMenuRows, {1}, 1, kMenuRows},
        {"long, at the top", 100, {}, 1, kMenuRows},
        {"long, wheeled down", 100, {30}, 31, kMenuRows},
        {"long, wheeled past the end", 100, {1000}, 81, kMenuRows},
        {"long, wheeled back past the start", 100, {30, -1000}, 1, kMenuRows},
        {"the widest turns", 100, {2147483647, -2147483647 - 1}, 1, kMenuRows},
        {"empty", 0, {4}, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        OpenMenu menu;
        for (int i = 1; i <= c.count; ++i) menu.items.push_back(std::to_string(i));
        for (int rows : c.scrolls) menu.scrollBy(rows);
        EXPECT_EQ(menu.top, c.top);
        auto shown = menu.shownItems();
        // Stops here on a wrong size, because front() below needs at least one item.
        ASSERT_EQ(shown.size(), static_cast<std::size_t>(c.shown));
        if (c.shown) {
            EXPECT_EQ(shown.front(), std::to_string(c.top));
        }
    }
}

// A box that a module made a button: Tab stops at it, and Enter and a typed space click it as
// the pointer would, with the pointer counted over it while the click runs, wherever it is.
TEST(KeyClick, EnterAndSpaceClickABoxMadeAButtonWithThePointerCountedOverIt) {
    TestDesktop t;
    t.writeDesign("Pictures", R"({"title": "Pictures", "page": {"w": 6000, "h": 4000, "children": [
        {"type": "field", "name": "name", "x": 100, "y": 100, "w": 1500, "h": 300},
        {"type": "box", "name": "plain", "x": 100, "y": 600, "w": 1000, "h": 600},
        {"type": "box", "name": "picture", "x": 2000, "y": 600, "w": 1000, "h": 600}]}})");
    std::vector<std::string> heard;
    // Set when the form opens and used afterwards by the handlers and by the test itself, so
    // nothing may use it before the script has opened "Pictures".
    Object* picture = nullptr;
    t.desktop().addModule(
        {"Pictures", false, [&](OpenForm& form) {
             picture = form.root().find("picture");
             // This call is what sets "picture" apart from "plain", a box of the same size, which
             // Tab passes over.
             picture->as<BoxObject>().setActsAsButton(true);
             for (const char* method : {"mouseDown", "mouseUp", "mouseClick"})
                 picture->bind(method, [&, method](Call& call) {
                     auto& e = call.event<MouseEvent>(0);
                     // Each entry joins the method, the state of the left button and whether the
                     // pointer counts as over the box, so one comparison checks the order and both
                     // states.
                     heard.push_back(std::string(method) + (e.isLeftDown() ? " down" : " up") +
                                     (t.desktop().hasMouse(*picture) ? " over" : " away"));
                     return Value();
                 });
         }});
    // The pointer is parked at 0 0, away from the box, so an "over" in the record can only come
    // from the click itself. The first Tab reaches the field and the second the picture, skipping
    // the plain box.
    t.play("open Pictures\npointer 0 0\nkey Tab\nkey Tab\nexpect focus picture\nkey Enter");
    const std::vector<std::string> click = {"mouseDown down over", "mouseUp up over",
                                            "mouseClick up over"};
    EXPECT_EQ(heard, click);
    EXPECT_FALSE(t.desktop().hasMouse(*picture)) << "the pointer is away once the click ran";
    heard.clear();
    // The letter a does nothing on a button and neither does Down, so the space accounts for the
    // three entries.
    t.play("type \"a \"\nkey Down");
    EXPECT_EQ(heard, click) << "one click for the space, none for the rest";
    // A disabled one takes no focus and no click; Tab goes round the field alone.
    heard.clear();
    picture->setEnabled(false);
    // Enter still goes to the place that had the focus, but the disabled box does not act on it.
    // Both Tabs then end at "name", the one stop left.
    t.play("key Enter\nkey Tab\nexpect focus name\nkey Tab\nexpect focus name");
    EXPECT_TRUE(heard.empty());
}

TEST_F(Pointer, TypingReplacesTheValueOnceThenGoesOnAtTheCaret) {
    // Arriving by a press selects the whole of "old", so "ne" replaces it. The selection is then
    // gone, and "w" is added at the caret to make "new".
    t.play(
        "press typed\ntype \"ne\"\ntype \"w\"\nexpect value typed \"new\"\nkey Backspace\n"
        "expect value typed \"ne\"");
}

TEST_F(Pointer, ScriptsEditAtTheCaretAndCheckIt) {
    struct Case {
        const char* script;  // after "press typed", whose value is "old"
        const char* value;
        const char* caret;  // the words after "expect caret typed"
    };
    // Carets count characters; a second number is the other end of the selection, so "3 0" is all
    // of "old" with the caret at its end. Home, two ShiftRights and c replace "ol" and give "cd"
    // with the caret at 1. The text with the accent and the emoji is 5 characters long, although
    // it takes more bytes. Escape brings back "old" and selects it whole again.
    const Case cases[] = {
        {"", "old", "3 0"},
        {"key Home\ntype \"b\"", "bold", "1"},
        {"key End\nkey Left\nkey Delete\ntype \"\u00e9\"", "ol\u00e9", "3"},
        {"key Home\nkey ShiftRight\nkey ShiftRight\ntype \"c\"", "cd", "1"},
        {"key End\nkey ShiftLeft", "old", "2 3"},
        {"key Home\nkey ShiftEnd\nkey Backspace", "", "0"},
        {"key Right\nkey CtrlA\ntype \"Zo\u00eb \U0001F600\"", "Zo\u00eb \U0001F600", "5"},
        {"type \"x\"\nkey Escape", "old", "3 0"},
        {"key Home\nkey End\nkey Backspace\nkey ShiftHome", "ol", "0 2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        t.play("press tick");  // the focus away, so that pressing the field brings it back
        // Each script is checked to start from "old", so a value left over from the case before
        // shows up here and not as a puzzling result.
        t.play(std::string("press typed\nexpect value typed \"old\"\n") + c.script +
               "\nexpect value typed \"" + c.value + "\"\nexpect caret typed " + c.caret);
        OpenForm& form = *t.desktop().findForm("Controls");
        // Puts the value back for the next case; the focus has to leave and return as well before
        // the text is selected anew.
        form.root().find("typed")->setValue(Value("old"));
    }
}

TEST_F(Pointer, ThePointerOnAFieldsTextPlacesTheCaretSelectsAndTheClipboardKeysUseIt) {
    struct Case {
        const char* script;  // the focus elsewhere, "typed" holding "old words"
        const char* value;
        const char* caret;  // the words after "expect caret typed"
    };
    // "old words" has 9 characters, and the second word runs from 4 to 9. A drag from 8 back to 4
    // selects "word", so Backspace leaves "old s". A double click at 6 selects 4 to 9 with the
    // caret at 9; a shifted click at 1 then moves the caret there and keeps 4 as the other end.
    // Cutting "old" leaves the space in front, so pasting at the end gives " wordsold".
    const Case cases[] = {
        {"click typed AT 2", "old words", "2"},
        {"press typed AT 0\ntype \"b\"", "bold words", "1"},
        {"click typed AT 3\ntype \"en\"", "olden words", "5"},
        {"down typed AT 1\nmove typed AT 6\nup typed AT 7", "old words", "7 1"},
        {"down typed AT 8\nup typed AT 4\nkey Backspace", "old s", "4"},
        {"doubleclick typed AT 6", "old words", "9 4"},
        {"doubleclick typed AT 1\ntype \"new\"", "new words", "3"},
        // Shift with a click moves the caret's end of the selection, the other end stays.
        {"click typed AT 2\nshiftclick typed AT 6", "old words", "6 2"},
        {"click typed AT 6\nshiftclick typed AT 2\nshiftclick typed AT 8", "old words", "8 6"},
        {"doubleclick typed AT 6\nshiftclick typed AT 1", "old words", "1 4"},
        // A move without the button held selects nothing.
        {"click typed AT 2\nmove typed AT 6", "old words", "2"},
        {"doubleclick typed AT 2\nkey CtrlX\nkey End\nkey CtrlV", " wordsold", "9"},
        {"doubleclick typed AT 6\nkey CtrlC\nkey Home\nkey CtrlV", "wordsold words", "5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        t.play("press tick");
        OpenForm& form = *t.desktop().findForm("Controls");
        // The value is set while the focus is elsewhere, so the first click of the script arrives
        // at a field that already holds the two words.
        form.root().find("typed")->setValue(Value("old words"));
        t.play(std::string(c.script) + "\nexpect value typed \"" + c.value +
               "\"\nexpect caret typed " + c.caret);
    }
}

TEST_F(Pointer, APressDoublePressOrDragWhoseMouseEventIsRefusedLeavesTheCaret) {
    struct Case {
        const char* refused;
        const char* script;
        const char* caret;
    };
    // "typed" holds "old words".
    const Case cases[] = {
        {"mouseDown", "click typed AT 1", "9 0"},  // the focus arriving selected it all
        {"mouseDouble", "doubleclick typed AT 1", "1"},
        {"mouseMove", "down typed AT 1\nmove typed AT 2\nup typed AT 3", "1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.refused) + ": " + c.script);
        t.play("press tick");
        Object& typed = *t.desktop().findForm("Controls")->root().find("typed");
        typed.setValue(Value("old words"));
        // An error code set by the handler is what refuses the event; the field then leaves out
        // what it would have done for it.
        typed.bind(c.refused, [](Call& call) {
            call.event(0).setErrorCode(UserError + 1);
            return Value();
        });
        t.play(std::string(c.script) + "\nexpect caret typed " + c.caret);
        // Replaces the refusing handler with one that does nothing, so the next case meets its own
        // refusal alone.
        typed.bind(c.refused, [](Call&) { return Value(); });
    }
}

TEST_F(Pointer, PointingAtACharacterNeedsAFieldShownAsTextAndACharacterInIt) {
    struct Case {
        const char* line;
        const char* error;
    };
    // "old" has 3 characters and so four places, 0 to 3; 4 and -1 lie outside. The word AT must be
    // in capitals and needs a number after it. A drop-down field and a list have no text to point
    // into.
    const Case cases[] = {
        {"click typed AT 4",
         "Controls.Page.typed holds 3 characters, so there is no place before "
         "character 4"},
        {"click typed AT -1", "no place before character -1"},
        {"click typed AT x", "N must be a whole number"},
        {"click typed at 1", "usage: press|click|shiftclick|down|doubleclick OBJECT [AT N]"},
        {"click typed AT", "usage: press|click|shiftclick|down|doubleclick OBJECT [AT N]"},
        {"click drop AT 0", "is not a field shown as text"},
        {"move choices AT 0", "is not a field shown as text"},
        {"up typed 1", "usage: up [OBJECT [AT N]]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_THAT(t.playFailing(c.line), ::testing::HasSubstr(c.error));
    }
}

TEST_F(Pointer, ExpectCaretSaysWhereTheCaretIs) {
    struct Case {
        const char* line;
        const char* error;
    };
    // The first case gives one number, which asks for a caret without a selection, so a selected
    // text fails it even where the position is right. The second has the right caret and the wrong
    // other end.
    const Case cases[] = {
        {"expect caret typed 1",
         "expected the caret of Controls.Page.typed at 1, found it at 3 "
         "selecting to 0"},
        {"expect caret typed 3 1",
         "expected the caret of Controls.Page.typed at 3 selecting to "
         "1, found it at 3 selecting to 0"},
        {"expect caret typed", "usage: expect caret OBJECT N [M]"},
        {"expect caret choices 0", "is a list, not a field"},
    };
    // One press serves all cases, since the failing lines only read the caret; it stays at 3
    // selecting to 0.
    t.play("press typed");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_THAT(t.playFailing(c.line), ::testing::HasSubstr(c.error));
    }
}

TEST_F(Pointer, TheSnapshotCarriesTheFocusedFieldsCaretInCharacters) {
    std::vector<nlohmann::json> published;
    t.desktop().setSnapshotSink([&](const Published& p) { published.push_back(p.whole.json()); });
    // Four letters put the caret at 4, Left moves it to 3, and ShiftLeft to 2 with 3 as the other
    // end, which selects "d". Three of the letters take two bytes each in UTF-8, so counting bytes
    // would give other numbers.
    t.play("press typed\ntype \"\u0141\u00f3d\u017a\"\nkey Left\nkey ShiftLeft");
    ASSERT_FALSE(published.empty());
    for (const auto& o : published.back()["forms"][0]["objects"]) {
        SCOPED_TRACE(o["name"].get<std::string>());
        if (o["name"] == "typed") {
            EXPECT_EQ(o["caret"], 2);
            EXPECT_EQ(o["anchor"], 3);
            EXPECT_EQ(o["selected"], "d");
        } else {
            EXPECT_FALSE(o.contains("caret"));  // only the focused field shows one
        }
    }
}

TEST_F(Pointer, TheRightButtonMenuCopiesAndPastesUnlessRefused) {
    // Copy takes "old" from one field and Paste puts it into another, so the value seen in "drop"
    // must have passed through the clipboard.
    t.play(
        "rightclick typed\nexpect menu \"Copy\" \"Paste\"\npick \"Copy\"\n"
        "rightclick drop\npick \"Paste\"\nexpect value drop \"old\"");
    OpenForm& form = *t.desktop().findForm("Controls");
    // The menu comes with the release of the right button, so refusing mouseRightUp is enough to
    // keep it from opening.
    form.root().find("typed")->bind("mouseRightUp", [](Call& call) {
        call.event(0).setErrorCode(UserError + 1);
        return Value();
    });
    t.play("rightclick typed\nexpect nodialog");
    EXPECT_FALSE(t.desktop().openMenu());
}

TEST_F(Pointer, SnapshotsShowVisibleObjectsAtScreenPositions) {
    std::vector<nlohmann::json> published;
    t.desktop().setSnapshotSink([&](const Published& p) { published.push_back(p.whole.json()); });
    // The press flips the tick from N to Y, which is why "checked" is expected to be true, and it
    // causes a snapshot to be published.
    t.play("press tick");
    ASSERT_FALSE(published.empty());
    const auto& snap = published.back();
    ASSERT_EQ(snap["forms"].size(), 1u);
    const auto& form = snap["forms"][0];
    EXPECT_EQ(form["title"], "Controls");
    // Gives null for an object that is not in the snapshot, which is how the hidden box is
    // checked. The pointers lead into the published vector, so it must not grow while they are in
    // use.
    auto find = [&](const std::string& name) -> const nlohmann::json* {
        for (const auto& o : form["objects"])
            if (o["name"] == name) return &o;
        return nullptr;
    };
    const auto* tick = find("tick");
    ASSERT_TRUE(tick);
    EXPECT_EQ((*tick)["x"], form["x"].get<int>() + 100);
    // Positions are on the screen: the form's place, plus the title bar above the page, plus the
    // object's own offset of 100.
    EXPECT_EQ((*tick)["y"], form["y"].get<int>() + kTitleBarTwips + 100);
    EXPECT_EQ((*tick)["checked"], true);
    EXPECT_EQ(find("hidden"), nullptr);
    EXPECT_EQ((*find("choices"))["items"].size(), 3u);
}

TEST_F(Pointer, NothingIsPublishedWhileScreenUpdatesAreDelayed) {
    int published = 0;
    t.desktop().setSnapshotSink([&](const Published&) { ++published; });
    t.desktop().delayScreenUpdates(true);
    // Asks for a snapshot while updates are held back, so that there is one to be delivered later.
    t.desktop().publish();
    EXPECT_EQ(published, 0);
    t.desktop().delayScreenUpdates(false);
    // Ending the delay publishes by itself, once, without another call to publish().
    EXPECT_EQ(published, 1);
}

TEST(Libraries, MethodsAreCalledThroughTheHandleAndFormsThroughTheirs) {
    TestDesktop t;
    t.writeDesign("Host", R"({"title": "Host Form", "page": {"w": 100, "h": 100}})");
    t.desktop().addModule(
        {"Lib", true, [](OpenForm& lib) {
             lib.root().bind("Twice", [](Call& call) { return Value(call.value(0).asInt() * 2); });
         }});
    t.desktop().addModule({"Host", false, [](OpenForm& form) {
                               form.root().bind("Greet", [](Call& call) {
                                   return Value("hello " + call.value(0).asString());
                               });
                           }});
    Library lib;
    lib.open(t.desktop(), ":Quen:Lib");
    // Bound as "Twice" and called as "twice", the method is found without regard to case; 21 comes
    // back as 42.
    EXPECT_EQ(lib.call("twice", {Value(std::int32_t{21})}).asInt(), 42);
    EXPECT_THROW(lib.call("Thrice", {}), Failure);
    EXPECT_THROW(t.desktop().openForm("Lib"), Failure);

    t.desktop().openForm("Host");
    Form f;
    // A form is found by its title, "Host Form", and not by the name "Host" under which it was
    // opened.
    ASSERT_TRUE(f.attach(t.desktop(), "Host Form"));
    EXPECT_EQ(f.call("Greet", {Value("you")}).asString(), "hello you");
    EXPECT_FALSE(Form().attach(t.desktop(), "No Such Form"));
    f.hide();
    EXPECT_TRUE(f.attach(t.desktop(), "Host Form")) << "hidden forms stay open and are found";
    f.setPosition({10, 20, 30, 40});
    EXPECT_EQ(f.getPosition(), (Rect{10, 20, 30, 40}));
    f.close();
    // After close() the handle no longer stands for a form, and using it throws.
    EXPECT_THROW(f.getTitle(), Failure);
}

TEST(Trace, ShowsEveryCallWithItsKindAndWhereTheLookupFoundIt) {
    TestDesktop t;
    t.writeDesign("Tree", R"({"title": "Tree", "page": {"w": 1000, "h": 1000, "children": [
        {"type": "box", "name": "A", "w": 1000, "h": 1000, "children": [
          {"type": "button", "name": "B", "w": 500, "h": 500}]}]}})");
    t.desktop().addModule({"Tree", false, [](OpenForm& form) {
                               // Helper is bound on the box and called from the button inside it,
                               // so the lookup has to go outwards from the button to find it.
                               form.root().find("A")->bind("Helper", [](Call&) { return Value(); });
                               form.root().find("B")->bind("pushButton", [](Call& call) {
                                   call.direct("Helper", {});
                                   // Calling a method that nothing holds throws a Failure.
                                   // Catching it lets the handler finish, while the failed lookup
                                   // still leaves its line in the trace.
                                   try {
                                       call.direct("Absent", {});
                                   } catch (const Failure&) {
                                   }
                                   return Value();
                               });
                           }});
    // Tracing is switched on before the form opens and the button is pressed, so the calls of both
    // are in the transcript.
    t.desktop().setTrace(true);
    t.play("open Tree\npress B");
    std::string out = t.transcript();
    EXPECT_NE(out.find("event pushButton on Tree.Page.A.B"), std::string::npos) << out;
    EXPECT_NE(out.find("pushButton on Tree.Page.A.B"), std::string::npos) << out;
    EXPECT_NE(out.find("Helper without receiver from Tree.Page.A.B found on Tree.Page.A"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("Absent without receiver from Tree.Page.A.B: nothing holds it"),
              std::string::npos)
        << out;
}

// A field apart, and a box holding a field and a button. Points below are in page twips.
constexpr const char* kNest =
    R"({"title": "Nest", "page": {"w": 6000, "h": 4000, "children": [
    {"type": "field", "name": "far", "x": 100, "y": 100, "w": 800, "h": 300},
    {"type": "box", "name": "panel", "x": 1000, "y": 1000, "w": 3000, "h": 2000, "children": [
      {"type": "field", "name": "inner", "x": 500, "y": 500, "w": 1000, "h": 400},
      {"type": "button", "name": "go", "x": 500, "y": 1200, "w": 1000, "h": 400, "text": "Go"}]}]}})";

// Hands its inputs to the loop one at a time, noting at the first hand-over how many
// snapshots had been published by then.
class CountedInput : public InputSource {
  public:
    // The counter is held by reference because the sink goes on raising it while the loop runs; a
    // copy would stay at its first value.
    CountedInput(std::vector<Input> inputs, const int& published)
        : inputs_(std::move(inputs)), published_(published) {}
    std::optional<Input> next(Desktop&, std::string_view, std::int64_t) override {
        // Whatever the loop published before asking for its first input is not the result of an
        // input, so it is noted here to be taken off later.
        if (next_ == 0) before = published_;
        // Returning no input is what ends the desktop's run.
        if (next_ == inputs_.size()) return std::nullopt;
        return inputs_[next_++];
    }
    int before = 0;

  private:
    std::vector<Input> inputs_;
    const int& published_;
    std::size_t next_ = 0;
};

struct Handled {
    std::vector<std::string> events;  // as the trace names them, in order
    int snapshots = 0;
};

// Opens Nest with the pointer at `from`, then runs the inputs through the loop.
Handled handleAt(Point from, std::vector<Input> inputs) {
    TestDesktop t;
    t.writeDesign("Nest", kNest);
    t.desktop().addModule(
        {"Nest", false, [](OpenForm& form) {
             // Every press shows on the status line, so each changes the
             // screen.
             for (const char* name : {"mouseDown", "mouseRightDown", "mouseDouble"})
                 form.root().bind(name, [](Call& call) {
                     // Writes the name of the event to the status line.
                     call.desktop().setStatus(std::string(eventMethodName(call.event(0).kind())));
                     return Value();
                 });
         }});
    t.play("open Nest");
    // The cases give points on the page, and the desktop wants points on the screen, so the page's
    // origin is added to each.
    const Point page = t.desktop().findForm("Nest")->root().screenOrigin();
    auto onScreen = [&](Point p) { return Point{page.x + p.x, page.y + p.y}; };
    // Placed before the sink and the trace are set, so the events and snapshots of this first move
    // are not counted.
    t.desktop().handle({InputKind::Move, onScreen(from), {}, 0});
    // An input without a point acts where the pointer already is and must stay without one.
    for (auto& in : inputs)
        if (in.point) in.point = onScreen(*in.point);

    int published = 0;
    t.desktop().setSnapshotSink([&](const Published&) { ++published; });
    t.desktop().setTrace(true);
    // Remembers where the transcript stood, so that lines from opening the form are left out of
    // the result.
    const std::size_t before = t.desktop().transcript().lines().size();
    CountedInput source(std::move(inputs), published);
    t.desktop().setInput(&source);
    // Returns once the source has no more inputs; the source is then detached, as it goes out of
    // scope with this function.
    t.desktop().run();
    t.desktop().setInput(nullptr);

    Handled out;
    const auto& lines = t.desktop().transcript().lines();
    // Keeps the lines that name an event and drops the trace's lines about method calls.
    for (std::size_t i = before; i < lines.size(); ++i)
        if (lines[i].starts_with("event ")) out.events.push_back(lines[i]);
    // Takes off what was published before the first input, which leaves the snapshots the inputs
    // caused.
    out.snapshots = published - source.before;
    return out;
}

TEST(PressAtAPoint, RaisesWhatAMoveThenThePressRaisesAndIsDrawnOnce) {
    struct Case {
        const char* what;
        Point from;
        InputKind button;
        Point at;
        std::vector<std::string> events;
    };
    // "inner" covers 1500 to 2500 across and 1500 to 1900 down the page, so 1600, 1600 is in it;
    // "go" begins at 2200 down and holds 1600, 2400. The point 3000, 2500 is in the box but in
    // neither child. Leaving comes before entering, and boxes are entered from the outside in.
    // Going from a child to its box raises no mouseEnter for the box, since the pointer never left
    // it.
    const Case cases[] = {
        {"into a field inside a box",
         {200, 200},
         InputKind::LeftDown,
         {1600, 1600},
         {"event mouseExit on Nest.Page.far", "event mouseEnter on Nest.Page.panel",
          "event mouseEnter on Nest.Page.panel.inner", "event mouseMove on Nest.Page.panel.inner",
          // The press gives the field the focus before its mouseDown.
          "event canArrive on Nest.Page.panel.inner", "event arrive on Nest.Page.panel.inner",
          "event setFocus on Nest.Page.panel.inner", "event mouseDown on Nest.Page.panel.inner"}},
        {"within the field the pointer is over",
         {1550, 1550},
         InputKind::LeftDown,
         {1600, 1600},
         {"event mouseMove on Nest.Page.panel.inner", "event canArrive on Nest.Page.panel.inner",
          "event arrive on Nest.Page.panel.inner", "event setFocus on Nest.Page.panel.inner",
          "event mouseDown on Nest.Page.panel.inner"}},
        {"the right button out of a field onto its box",
         {1600, 1600},
         InputKind::RightDown,
         {3000, 2500},
         {"event mouseExit on Nest.Page.panel.inner", "event mouseMove on Nest.Page.panel",
          "event mouseRightDown on Nest.Page.panel"}},
        {"a double click on a button from afar",
         {200, 200},
         InputKind::DoubleClick,
         {1600, 2400},
         {"event mouseExit on Nest.Page.far", "event mouseEnter on Nest.Page.panel",
          "event mouseEnter on Nest.Page.panel.go", "event mouseMove on Nest.Page.panel.go",
          "event mouseDown on Nest.Page.panel.go", "event mouseUp on Nest.Page.panel.go",
          "event pushButton on Nest.Page.panel.go", "event mouseClick on Nest.Page.panel.go",
          "event mouseDouble on Nest.Page.panel.go"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The press carries its own point in the first run; in the second a move goes there and
        // the press has no point. Both must raise the same events.
        Handled one = handleAt(c.from, {{c.button, c.at, {}, 0}});
        Handled two = handleAt(c.from, {{InputKind::Move, c.at, {}, 0}, {c.button, {}, {}, 0}});
        EXPECT_EQ(one.events, c.events);
        EXPECT_EQ(one.events, two.events) << "the same as a move there, then the press";
        // The press with a point includes a move, yet the screen is published once, after both
        // have been handled.
        EXPECT_EQ(one.snapshots, 1) << "one input, one snapshot";
    }
}

}  // namespace
}  // namespace quen

namespace quen {
namespace {

TEST(PointerRelease, AReleaseWhileAMenuIsOpenEndsThePressAndKeysWaitForTheMenu) {
    testing::TestDesktop t;
    t.writeDesign("M", R"({"title": "M", "page": {"w": 3000, "h": 1000, "children": [
        {"type": "box", "name": "b", "x": 0, "y": 0, "w": 1000, "h": 1000},
        {"type": "field", "name": "f", "x": 2000, "y": 0, "w": 1000, "h": 500}]}})");
    // One entry per mouseMove, telling whether the left button counted as down at that time.
    std::vector<bool> leftDown;
    t.desktop().addModule({"M", false, [&](OpenForm& form) {
                               form.root().find("b")->bind("mouseDown", [](Call& call) {
                                   // Opens a menu while the button is still held, so the release
                                   // that follows arrives with the menu open.
                                   call.desktop().popupMenu({"x"});
                                   return Value();
                               });
                               form.root().bind("mouseMove", [&](Call& call) {
                                   if (call.event(0).isPreFilter())
                                       leftDown.push_back(call.event<MouseEvent>(0).isLeftDown());
                                   return Value();
                               });
                           }});
    // "kept" goes into the field before the menu opens. With the menu open, "lost" must not reach
    // the field, and the release must still end the press. Once "x" is picked and the menu gone,
    // the move over the field tells whether the button still counts as down.
    t.play("open M\npress f\ntype \"kept\"\ndown b\ntype \"lost\"\nup\npick \"x\"\nmove f");
    // The last entry is read below, so at least one move has to have been recorded.
    ASSERT_FALSE(leftDown.empty());
    EXPECT_FALSE(leftDown.back());
    EXPECT_EQ(t.desktop().findForm("M")->root().find("f")->text(), "kept");
}

}  // namespace
}  // namespace quen
