// The tool library's SelectFromList, ListToArray and ArrayToList, called through a handle to
// ":Quen:Tesmid" as any form calls them.
#include <gtest/gtest.h>

#include <algorithm>

#include "host/desktop/Desktop.h"
#include "host/desktop/Form.h"
#include "host/desktop/OpenForm.h"
#include "host/desktop/Snapshot.h"
#include "host/objects/ListObject.h"
#include "host/objects/Object.h"
#include "host/tables/TableServices.h"
#include "tests/support/TestDesktop.h"
#include "toollib/ListRoutines.h"

namespace quen {
namespace {

using testing::TestDesktop;

// Drives the list routines from a small form with two buttons, lists and texts, opened afresh for
// each test. A press runs `offer`, which calls SelectFromList and waits while the script goes on
// to pick an item or close the tool; the outcome, good or bad, ends up as text in "result".
// ListToArray and ArrayToList are called straight from the test through the same library handle,
// which lives in the form's state. Tool reuse is checked by counting "opened" lines in the
// transcript.
constexpr const char* kToolTitle = "Select an item";

// "Offer" offers the list "source" and "OfferTable" the table column that the text "DS"
// names; "Offer" with "wrong" set offers the text "note", which is neither.
constexpr const char* kCaller = R"({"title": "Caller", "page": {"w": 6000, "h": 3000, "children": [
    {"type": "button", "name": "Offer", "x": 100, "y": 100, "w": 900, "h": 300, "text": "Offer"},
    {"type": "button", "name": "OfferTable", "x": 1100, "y": 100, "w": 900, "h": 300},
    {"type": "text", "name": "result", "x": 100, "y": 500, "w": 4000, "h": 300},
    {"type": "text", "name": "DS", "x": 100, "y": 900, "w": 2000, "h": 300,
     "text": ":Quen:TabText.Text"},
    {"type": "text", "name": "note", "x": 2200, "y": 900, "w": 2000, "h": 300, "text": "a note"},
    {"type": "list", "name": "source", "x": 100, "y": 1300, "w": 2000, "h": 1000,
     "items": ["Apple", "Banana", "Cherry"]},
    {"type": "list", "name": "target", "x": 2200, "y": 1300, "w": 2000, "h": 1000,
     "items": ["old one", "old two"]}]}})";

// Keeps the library handle with the form, so the button handlers and the fixture's `call` reach
// the routines through one and the same handle.
struct CallerState : FormState {
    Library tools;
};

// Calls SelectFromList on the caller's object objectName and writes the item picked, or
// the failure, into "result".
Value offer(Call& call, const char* objectName) {
    // "result" is looked up outside the try block because both the normal path and the catch write
    // to it.
    OpenForm& form = call.form();
    Object& result = *form.root().find("result");
    try {
        UIObject source(*form.root().find(objectName));
        // Does not return until an item is picked or the tool closes. The script lines after
        // "press Offer" therefore run while this call is still waiting.
        Value picked = call.state<CallerState>().tools.call("SelectFromList", {source});
        result.setValue(Value("picked " + picked.asString()));
    } catch (const Failure& f) {
        result.setValue(Value(std::string("failed: ") + f.what()));
    }
    return Value();
}

class ListRoutines : public ::testing::Test {
  protected:
    void SetUp() override {
        t.writeDesign("Caller", kCaller);
        // The module is registered before "open Caller" plays, since opening the form is what runs
        // this setup function.
        t.desktop().addModule({"Caller", false, [this](OpenForm& form) {
                                   auto state = std::make_unique<CallerState>();
                                   state->tools.open(form.desktop(), ":Quen:Tesmid");
                                   form.setState(std::move(state));
                                   // Captures the fixture, not the flag's value, so a test can set
                                   // `offerWrong` after SetUp and the next press sees it.
                                   form.root().find("Offer")->bind("pushButton", [this](Call& c) {
                                       return offer(c, offerWrong ? "note" : "source");
                                   });
                                   form.root().find("OfferTable")->bind("pushButton", [](Call& c) {
                                       return offer(c, "DS");
                                   });
                               }});
        t.play("open Caller");
        // Points at the open form and does not own it; it is usable only while "Caller" stays
        // open.
        caller = t.desktop().findForm("Caller");
    }

    Object& object(const char* name) { return *caller->root().find(name); }
    ListObject& list(const char* name) { return object(name).as<ListObject>(); }
    Value call(const char* routine, Args args) {
        return caller->state<CallerState>().tools.call(routine, std::move(args));
    }
    // Counts transcript lines that match in full, such as: form "Select an item" opened. Showing
    // or hiding the tool adds nothing to the count, so 1 after several offers means the tool was
    // reused.
    long toolLoads() const {
        const auto& lines = const_cast<TestDesktop&>(t).desktop().transcript().lines();
        return std::count(lines.begin(), lines.end(),
                          std::string("form \"") + kToolTitle + "\" opened");
    }

    TestDesktop t{/*shipped=*/true};
    OpenForm* caller = nullptr;
    bool offerWrong = false;
};

TEST_F(ListRoutines, SelectFromListOffersAListsItemsInOrderAndHidesTheToolAfter) {
    t.play(
        "press Offer\n"
        "expect form \"Select an item\" shown\n"
        "expect items List \"Apple\" \"Banana\" \"Cherry\"\n"
        "pick \"Banana\"\n"
        "expect value result \"picked Banana\"\n"
        "expect form \"Select an item\" hidden\n");
    // Changing the source between two presses shows that its items are read anew at each offer,
    // not kept from the first.
    list("source").setItems({"Damson"});
    t.play("press Offer\nexpect items List \"Damson\"\npick \"Damson\"");
    t.play("expect value result \"picked Damson\"");
    EXPECT_EQ(toolLoads(), 1) << t.transcript();
}

TEST_F(ListRoutines, SelectFromListOnTheDsTextOffersTheColumnItNames) {
    const std::vector<std::string> column = readColumn(t.desktop(), ":Quen:TabText.Text");
    // Stops the test here when the column is too short, because `column[1]` is read next.
    ASSERT_GE(column.size(), 2u);
    // Picks the second row, so a result that merely fell back to the first one would not pass
    // unless the two were equal.
    t.play("press OfferTable\npick \"" + column[1] + "\"");
    EXPECT_EQ(object("result").text(), "picked " + column[1]);
    // The tool is hidden by now but still open, so its list can be inspected, and this reference
    // still serves after the next offer.
    ListObject& list = t.desktop().findForm(kToolTitle)->root().find("List")->as<ListObject>();
    EXPECT_EQ(list.items(), column);
    EXPECT_EQ(list.dataSource(), ":Quen:TabText.Text");
    // A list offered next replaces the column.
    t.play("press Offer\nexpect items List \"Apple\" \"Banana\" \"Cherry\"\npick \"Apple\"");
    EXPECT_EQ(list.dataSource(), "");
}

TEST_F(ListRoutines, SelectFromListFindsAToolThatIsAlreadyOpenByItsTitle) {
    // Opens the tool ahead of the press. That opening is the one load counted below; a second copy
    // would make it 2.
    t.play(
        "open :Quen:Brisel\npress Offer\npick \"Cherry\"\nexpect value result \"picked Cherry\"");
    EXPECT_EQ(toolLoads(), 1) << t.transcript();
}

TEST_F(ListRoutines, SelectFromListFailsOnAnObjectThatIsNeitherAListNorTheDsText) {
    offerWrong = true;
    t.play("press Offer\nexpect nodialog");
    // The message names ListToArray, not SelectFromList: the inner routine's failure reaches the
    // caller unchanged.
    EXPECT_EQ(object("result").text(),
              "failed: ListToArray needs a list object; Caller.Page.note is a text");
}

TEST_F(ListRoutines, SelectFromListFailsWhenTheToolClosesWhileItWaits) {
    t.play("press Offer\nclose \"Select an item\"\nexpect form \"Select an item\" closed");
    EXPECT_EQ(object("result").text(),
              "failed: the form \"Select an item\" closed while a method waited on it");
    // The next use loads the tool again.
    t.play("press Offer\npick \"Apple\"\nexpect value result \"picked Apple\"");
    // One load before the close and one after it.
    EXPECT_EQ(toolLoads(), 2);
}

TEST_F(ListRoutines, ListToArrayAppendsEveryItemAndLeavesTheLastOneCurrent) {
    // The element already present tells appending from replacing: 1 kept plus 3 items gives 4.
    StringArray array{"kept"};
    call("ListToArray", {UIObject(object("source")), &array});
    EXPECT_EQ(array, (StringArray{"kept", "Apple", "Banana", "Cherry"}));
    // Positions count from 1, so 3 is "Cherry"; 0, as checked for the empty list below, means no
    // current item.
    EXPECT_EQ(list("source").selection(), 3);
    EXPECT_EQ(list("source").listValue(), "Cherry");

    ListObject& empty = list("target");
    empty.setItems({});
    call("ListToArray", {UIObject(empty), &array});
    EXPECT_EQ(array.size(), 4u);
    EXPECT_EQ(empty.selection(), 0);
}

TEST_F(ListRoutines, ArrayToListHoldsExactlyTheArrayAndDrawsOnceWhenFilled) {
    struct Case {
        const char* name;
        const char* dataSource;  // shown by the list before, or "" for its own items
        StringArray array;
        int selection;
    };
    // The expected selection equals the array's size, as the last element becomes current: three
    // elements give 3, none gives 0.
    const Case cases[] = {
        {"an empty array empties a filled list", "", {}, 0},
        {"a filled list shows only the new items", "", {"x", "y", "z"}, 3},
        {"one element", "", {"only"}, 1},
        {"an empty array detaches a data source", ":Quen:TabText.Text", {}, 0},
        {"a data source gives way to the array", ":Quen:TabText.Text", {"x", "y"}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ListObject& target = list("target");
        target.setItems({"old one", "old two"});
        // An empty string starts with its terminating zero, so those cases skip this and keep the
        // two old items.
        if (*c.dataSource) target.setDataSource(c.dataSource);
        std::vector<nlohmann::json> drawn;
        // Installed after the list is prepared, so that `drawn` collects only what is published
        // from here on.
        t.desktop().setSnapshotSink([&](const Published& p) { drawn.push_back(p.whole.json()); });
        StringArray array = c.array;
        call("ArrayToList", {UIObject(target), &array});
        // Removed before the iteration ends, because the sink holds a reference to `drawn`, which
        // is local to the loop body.
        t.desktop().setSnapshotSink(nullptr);
        EXPECT_EQ(target.items(), c.array);
        EXPECT_EQ(target.selection(), c.selection);
        EXPECT_EQ(target.dataSource(), "");
        EXPECT_FALSE(t.desktop().screenUpdatesDelayed());
        // Drawn once, when updates are switched back on, with the list already filled.
        ASSERT_EQ(drawn.size(), 1u);
        std::vector<std::string> shown;
        // The only form this test opens is "Caller", hence index 0.
        for (const auto& o : drawn[0]["forms"][0]["objects"])
            if (o["name"] == "target") shown = o["items"].get<std::vector<std::string>>();
        EXPECT_EQ(shown, c.array);
    }
}

TEST_F(ListRoutines, BothFailOnAnObjectThatIsNotAListAndLeaveUpdatesOn) {
    StringArray array{"a"};
    for (const char* routine : {"ListToArray", "ArrayToList"}) {
        SCOPED_TRACE(routine);
        try {
            call(routine, {UIObject(object("note")), &array});
            // Reached only when the routine returns normally; it records the failure and lets the
            // loop go on to the next routine.
            ADD_FAILURE() << "expected a failure";
        } catch (const Failure& f) {
            EXPECT_EQ(std::string(f.what()),
                      std::string(routine) + " needs a list object; Caller.Page.note is a text");
        }
        // Matters most for ArrayToList, which delays updates while filling: a failure must not
        // leave the screen frozen.
        EXPECT_FALSE(t.desktop().screenUpdatesDelayed());
        EXPECT_EQ(array, StringArray{"a"});
    }
}

TEST_F(ListRoutines, PositionsBeyondSixteenBitsFailBeforeAnythingChanges) {
    ListObject& target = list("target");
    // One past the limit: 32768 elements, the first position a signed 16-bit number cannot hold.
    StringArray tooMany(kMaxListItems + 1, "item");
    EXPECT_THROW(call("ArrayToList", {UIObject(target), &tooMany}), Failure);
    // The old items survive, so the size is checked before the list is emptied.
    EXPECT_EQ(target.items(), (StringArray{"old one", "old two"}));

    // `setItems` accepts more than the limit, which is how a list too long for ListToArray can be
    // built.
    target.setItems(tooMany);
    StringArray array;
    EXPECT_THROW(call("ListToArray", {UIObject(target), &array}), Failure);
    EXPECT_TRUE(array.empty());

    // Exactly at the limit both routines must succeed, which pins the bound as inclusive.
    StringArray most(kMaxListItems, "item");
    call("ArrayToList", {UIObject(target), &most});
    EXPECT_EQ(target.listCount(), kMaxListItems);
    // `array` is still empty after the failed call above, so appending 32767 items gives exactly
    // that size.
    call("ListToArray", {UIObject(target), &array});
    EXPECT_EQ(array.size(), static_cast<std::size_t>(kMaxListItems));
}

}  // namespace
}  // namespace quen
