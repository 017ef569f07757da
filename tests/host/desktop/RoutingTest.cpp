// Method look-up, the three kinds of call, and the road every event takes.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "host/core/Constants.h"
#include "host/desktop/Desktop.h"
#include "host/desktop/KeptLookup.h"
#include "host/desktop/Method.h"
#include "host/desktop/OpenForm.h"
#include "host/objects/Event.h"
#include "host/objects/Object.h"
#include "tests/support/TestDesktop.h"

namespace quen {
namespace {

using testing::TestDesktop;

// outer box > inner box > button "Go"; a text "note" on the page; a field "f".
constexpr const char* kProbeDesign = R"({
  "title": "Probe", "name": "ProbeForm",
  "page": {"w": 6000, "h": 4000, "children": [
    {"type": "box", "name": "outer", "x": 0, "y": 0, "w": 3000, "h": 3000, "children": [
      {"type": "box", "name": "inner", "x": 300, "y": 300, "w": 2000, "h": 2000, "children": [
        {"type": "button", "name": "Go", "x": 300, "y": 300, "w": 900, "h": 400, "text": "Go"}
      ]}
    ]},
    {"type": "text", "name": "note", "x": 3300, "y": 0, "w": 1500, "h": 300, "text": "note"},
    {"type": "field", "name": "f", "x": 3300, "y": 600, "w": 1500, "h": 300}
  ]}})";

// One line per handler run, in the order the handlers ran, which is what the tests below compare.
// A line reads "event target at receiver", so "mouseDown Go at inner" means that inner's handler
// ran for a press whose target is Go.
struct Probe {
    std::vector<std::string> log;
};

// Carries a plain pointer to the fixture's log, without owning it, so that a handler needs nothing
// but its Call to find where to write.
struct ProbeState : FormState {
    Probe* probe = nullptr;
};

class Routing : public ::testing::Test {
  protected:
    void SetUp() override {
        t.writeDesign("Probe", kProbeDesign);
        // Registered before the form is opened, because the form's own open event is already
        // expected in the log: handlers bound after play("open Probe") would miss it.
        t.desktop().addModule({"Probe", false, [this](OpenForm& form) { install(form); }});
    }

    // Every object logs each event it receives, tagged with the phase.
    void install(OpenForm& form) {
        auto state = std::make_unique<ProbeState>();
        state->probe = &probe;
        form.setState(std::move(state));
        std::vector<Object*> all{&form.root()};
        // Walks the object tree level by level over a vector that grows meanwhile. The index and
        // the size read afresh each round matter: push_back may move the elements, which would
        // leave an iterator dangling, and the children just added still have to be visited for
        // their own children.
        for (std::size_t i = 0; i < all.size(); ++i)
            for (const auto& c : all[i]->children()) all.push_back(c.get());
        // Binding every name on every object makes the log show absence as well as presence: a
        // container missing from an expected list was not reached, rather than reached without a
        // handler. The lambda may keep the bare pointer ev, as it points to a string literal.
        for (Object* o : all)
            for (const char* ev : {"open", "close", "pushButton", "mouseDown", "mouseUp",
                                   "mouseEnter", "mouseExit", "mouseClick", "action", "newValue"})
                o->bind(ev, [ev](Call& call) {
                    // The event is the handler's first argument. Its target stays the object the
                    // event is about, while self() is the object whose handler is running, so the
                    // two differ as soon as an event climbs or is pre-filtered by the form.
                    Event& e = call.event(0);
                    std::string who = call.self().name();
                    call.state<ProbeState>().probe->log.push_back(
                        std::string(ev) + " " + e.target().name() + " at " + who +
                        (e.isPreFilter() ? " (pre)" : ""));
                    return Value();
                });
    }

    // Hands the lines over and leaves the log empty, so that what a test reads next comes only
    // from the input played after this call.
    std::vector<std::string> take() { return std::exchange(probe.log, {}); }

    TestDesktop t;
    Probe probe;
};

TEST_F(Routing, FormOpensBeforeItsObjectsEachWithPreFilterFirst) {
    t.play("open Probe");
    auto log = take();
    ASSERT_GE(log.size(), 3u);
    // The form's own event carries no "(pre)" line: the extra phase belongs to events aimed at
    // other objects, as the next two lines show for Page, where the form sees the event first and
    // Page second.
    EXPECT_EQ(log[0], "open ProbeForm at ProbeForm");
    EXPECT_EQ(log[1], "open Page at ProbeForm (pre)");
    EXPECT_EQ(log[2], "open Page at Page");
    EXPECT_EQ(log[3], "open outer at ProbeForm (pre)");
}

TEST_F(Routing, MouseEventsBubbleToEveryContainerAndUpGoesToTheDownObject) {
    t.play("open Probe\nmove Go");
    // Drops the lines of opening and of the pointer's arrival, so that the press is the first
    // thing in the log and its lines can be taken by position.
    take();
    t.play("down Go\nup note");
    auto log = take();
    // One pre-filter line and five of the climb: Go, inner, outer, Page and the form. The form
    // therefore appears twice, first as the filter and last as the outermost container.
    std::vector<std::string> downs(log.begin(), log.begin() + 6);
    EXPECT_EQ(downs,
              (std::vector<std::string>{"mouseDown Go at ProbeForm (pre)", "mouseDown Go at Go",
                                        "mouseDown Go at inner", "mouseDown Go at outer",
                                        "mouseDown Go at Page", "mouseDown Go at ProbeForm"}));
    // The release over the note still goes to Go, and pushes nothing: the pointer left it.
    EXPECT_NE(std::find(log.begin(), log.end(), "mouseUp Go at Go"), log.end());
    for (const auto& l : log) EXPECT_EQ(l.find("pushButton"), std::string::npos) << l;
}

TEST_F(Routing, EnteringAChildDoesNotLeaveItsBox) {
    // The point lies within the 6000 by 4000 page but clear of everything on it: outer ends at
    // 3000, and the note and the field end at x 4800. The moves that follow therefore start with
    // neither box entered.
    t.play("open Probe\npointer 5900 3900");
    take();
    t.play("move inner");
    auto log = take();
    // Boxes are entered from the outside in, each with the form's pre-filter before its own
    // handler. No line names a container as the receiver of its child's event, so entering does
    // not bubble.
    EXPECT_EQ(log, (std::vector<std::string>{
                       "mouseEnter outer at ProbeForm (pre)", "mouseEnter outer at outer",
                       "mouseEnter inner at ProbeForm (pre)", "mouseEnter inner at inner"}));
    t.play("move Go\nmove note");
    log = take();
    // Going on to Go exits nothing, since inner and outer still contain the pointer. Leaving for
    // the note then exits from the inside out, Go, inner, outer, before the note is entered. Page
    // contains both places and gets neither event.
    EXPECT_EQ(log, (std::vector<std::string>{
                       "mouseEnter Go at ProbeForm (pre)", "mouseEnter Go at Go",
                       "mouseExit Go at ProbeForm (pre)", "mouseExit Go at Go",
                       "mouseExit inner at ProbeForm (pre)", "mouseExit inner at inner",
                       "mouseExit outer at ProbeForm (pre)", "mouseExit outer at outer",
                       "mouseEnter note at ProbeForm (pre)", "mouseEnter note at note"}));
}

TEST_F(Routing, AButtonPressPushesOnceAfterTheMouseUpAndPushDoesNotBubble) {
    t.play("open Probe\npress Go");
    auto log = take();
    std::vector<std::string> pushes;
    // rfind with position 0 can match only at the start of the line, which makes it a prefix test.
    for (const auto& l : log)
        if (l.rfind("pushButton", 0) == 0) pushes.push_back(l);
    EXPECT_EQ(pushes, (std::vector<std::string>{"pushButton Go at ProbeForm (pre)",
                                                "pushButton Go at Go"}));
    auto up = std::find(log.begin(), log.end(), "mouseUp Go at Go");
    auto push = std::find(log.begin(), log.end(), "pushButton Go at Go");
    // The order of the iterators is the order of the events. A mouseUp that never came would leave
    // up at end() and fail here; a missing push is caught by the comparison of pushes above.
    EXPECT_LT(up, push);
}

TEST_F(Routing, AnErrorCodeSetByAHandlerRefusesTheDefault) {
    t.play("open Probe");
    OpenForm& form = *t.desktop().findForm("Probe");
    Object& field = *form.root().find("f");
    // Takes the place of the logging handler that install bound to the field under the same name,
    // so this one alone decides the field's answer to the action.
    field.bind("action", [](Call& call) {
        call.event(0).setErrorCode(UserError + 1);
        return Value();
    });
    // The code set on the event comes back as the result of action(), which is how a caller learns
    // that a handler refused.
    EXPECT_EQ(t.desktop().action(field, UserAction + 7), UserError + 1);
}

TEST(MethodLookup, ThreeKindsOfCallStartWhereTheyShould) {
    TestDesktop t;
    t.writeDesign("Tree", R"({"title": "Tree", "page": {"w": 100, "h": 100, "children": [
        {"type": "box", "name": "A", "children": [
          {"type": "box", "name": "B", "children": [{"type": "box", "name": "C"}]}]}]}})");
    t.desktop().addModule({"Tree", false, [](OpenForm& form) {
                               Object& a = *form.root().find("A");
                               Object& b = *form.root().find("B");
                               // The inner lambda keeps its own copy of the text, since the
                               // methods run long after the parameter is gone.
                               auto says = [](std::string what) {
                                   return [what](Call&) { return Value(what); };
                               };
                               a.bind("Who", says("A"));
                               // Spelled differently from A's "Who" and asked for as "WHO" below:
                               // the three spellings have to count as one name, or the call from C
                               // would pass B by.
                               b.bind("who", says("B"));
                               a.bind("Only", says("A only"));
                               // B's Ask makes the three kinds of call.
                               b.bind("Ask", [](Call& call) {
                                   std::string receiver = call.object(0).call("WHO", {}).asString();
                                   // The parent call starts above B, the object that holds the
                                   // running Ask, and not above C, on which Ask was called.
                                   // Starting above C would find B's own who and give "B" as the
                                   // second letter.
                                   std::string parent = call.parent("Who", {}).asString();
                                   std::string direct = call.direct("Who", {}).asString();
                                   return Value(receiver + "," + parent + "," + direct);
                               });
                               form.root().bind("Proc", says("form procedure"));
                               a.bind("Forget", [](Call& call) {
                                   // Writes through to the caller's handle. Given a pointer to a
                                   // const handle, this has to fail with the handle left attached,
                                   // which the test checks after the throw.
                                   call.objectRef(0) = UIObject();
                                   return Value();
                               });
                           }});
    t.play("open Tree");
    OpenForm& form = *t.desktop().findForm("Tree");
    UIObject c(*form.root().find("C"));
    // C holds nothing: its receiver call finds B's who; the parent call starts at A.
    EXPECT_EQ(c.call("Ask", {c}).asString(), "B,A,B");
    // A handle passed by a reference the method may read but not change.
    const UIObject& readOnly = c;
    EXPECT_EQ(c.call("Ask", {&readOnly}).asString(), "B,A,B");
    EXPECT_THROW(c.call("Forget", {&readOnly}), Failure);
    EXPECT_TRUE(readOnly.isAttached());
    EXPECT_EQ(c.call("only", {}).asString(), "A only");
    EXPECT_EQ(c.call("Proc", {}).asString(), "form procedure");
    // What C's look-ups found so far gives way to a later bind nearer to it, and to one that
    // replaces the method where it was found.
    form.root().find("B")->bind("ONLY", [](Call&) { return Value("B now"); });
    EXPECT_EQ(c.call("only", {}).asString(), "B now");
    form.root().bind("Proc", [](Call&) { return Value("the new procedure"); });
    EXPECT_EQ(c.call("Proc", {}).asString(), "the new procedure");
    // Caught by hand rather than with EXPECT_THROW because the message matters too: it has to name
    // the method that was asked for.
    try {
        c.call("Missing", {});
        FAIL() << "a call that nothing holds must fail";
    } catch (const Failure& f) {
        EXPECT_NE(std::string(f.what()).find("Missing"), std::string::npos);
    }
}

// A call site's kept look-up gives way to every change that could make the climb end
// elsewhere, each case starting from what the one before it left kept.
TEST(MethodLookup, AKeptLookUpGivesWayToABindRenameMoveOrEnd) {
    TestDesktop t;
    t.writeDesign("Kept", R"({"title": "Kept", "page": {"w": 100, "h": 100, "children": [
        {"type": "box", "name": "A", "children": [
          {"type": "box", "name": "B", "children": [{"type": "box", "name": "C"}]}]},
        {"type": "box", "name": "D"}]}})");
    t.play("open Kept");
    Object& root = t.desktop().findForm("Kept")->root();
    Object& a = *root.find("A");
    Object& c = *root.find("C");
    Object& d = *root.find("D");
    auto says = [](std::string what) { return [what](Call&) { return Value(what); }; };
    a.bind("Who", says("A"));
    d.bind("Who", says("D"));
    const MethodName who = MethodName::interned("who");
    // One look-up serves every case, so the cases must run in their order: each change meets an
    // entry that was right a moment ago.
    KeptLookup kept;
    auto answer = [&](Object& start) {
        FoundMethod found = kept.find(start, who);
        if (!found.fn) return std::string("nothing");
        // Compares with what the holder has bound now, so a kept function that has since been
        // replaced fails here even if its answer happened to read the same.
        EXPECT_EQ(found.fn, found.holder->ownMethod(who.symbol));
        return found.holder->name() + ":" + runMethod(t.desktop(), found, {}).asString();
    };
    // Owns the objects that belong to no form. It stands outside the table because one case
    // creates X and the next one has to end it.
    std::shared_ptr<Object> loose;
    struct Case {
        const char* name;
        std::function<Object&()> change;  // returns where the call starts
        std::string expected;
    } cases[] = {
        {"as first found", [&]() -> Object& { return c; }, "A:A"},
        {"a bind nearer",
         [&]() -> Object& {
             root.find("B")->bind("WHO", says("B"));
             return c;
         },
         "B:B"},
        {"a bind where it was found",
         [&]() -> Object& {
             root.find("B")->bind("who", says("B again"));
             return c;
         },
         "B:B again"},
        {"the start moved under another container",
         [&]() -> Object& { return d.add(c.shared_from_this()); }, "D:D"},
        {"another start", [&]() -> Object& { return a; }, "A:A"},
        {"the start renamed",
         [&]() -> Object& {
             // The method found stays the same, hence the "A" after the colon; only the holder's
             // name in front of it changes.
             a.setName("Renamed");
             return a;
         },
         "Renamed:A"},
        {"an object of no form",
         [&]() -> Object& {
             loose = makeObject(ObjectKind::Box, "X");
             loose->bind("Who", says("X"));
             return *loose;
         },
         "X:X"},
        // Made where the ended one most likely was: nothing kept for that one may pass for it.
        {"an object made after the start ended",
         [&]() -> Object& {
             // Ending X before Y is made is what lets Y take its address. Assigning directly would
             // build Y while X still lived, and the two could not coincide. Y binds no Who, so an
             // entry recognised by address alone would wrongly answer for it.
             loose.reset();
             loose = makeObject(ObjectKind::Box, "Y");
             return *loose;
         },
         "nothing"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        Object& start = k.change();
        EXPECT_EQ(answer(start), k.expected);
        EXPECT_EQ(answer(start), k.expected);  // the same again, through what was kept
    }
}

// A box "outer" holding a button "Go" on the page of the form "Holders".
constexpr const char* kHoldersDesign = R"({
  "title": "Holders", "name": "Holders",
  "page": {"w": 6000, "h": 4000, "children": [
    {"type": "box", "name": "outer", "x": 0, "y": 0, "w": 3000, "h": 3000, "children": [
      {"type": "button", "name": "Go", "x": 300, "y": 300, "w": 900, "h": 400, "text": "Go"}
    ]}
  ]}})";

TEST(OnePath, AnEventPhaseAndACustomCallFindTheSameHolderUnderAnySpelling) {
    struct Case {
        const char* bound;  // the name the method is bound under
        bool bySymbol;      // bound through its symbol rather than its text
        const char* on;     // the object that holds it
        EventKind kind;     // the event raised on Go
        const char* asked;  // the name a custom call on Go asks for
        // The names of the holders that ran, joined by commas in order, "(pre)" marking the form's
        // filter phase; an empty string means that no method ran.
        const char* eventRan;
        const char* callRan;
    } cases[] = {
        // Mouse events climb like calls do.
        {"mouseDown", false, "outer", EventKind::MouseDown, "MOUSEDOWN", "outer", "outer"},
        {"MouseDown", true, "outer", EventKind::MouseDown, "mousedown", "outer", "outer"},
        // A push stays on its target; a call climbs to the holder all the same.
        {"PushButton", false, "outer", EventKind::PushButton, "pushbutton", "", "outer"},
        {"pushbutton", true, "Go", EventKind::PushButton, "pushButton", "Go", "Go"},
        // The form holds it: its pre-filter phase, then its own as the last container.
        {"MOUSEDOWN", false, "Holders", EventKind::MouseDown, "mouseDown", "Holders (pre),Holders",
         "Holders"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bound + std::string(" on ") + c.on);
        TestDesktop t;
        t.writeDesign("Holders", kHoldersDesign);
        std::string ran;
        t.desktop().addModule({"Holders", false, [&](OpenForm& form) {
                                   // The form is matched by its own name first, and find is left
                                   // to the objects inside it.
                                   Object* holder = form.root().name() == c.on
                                                        ? &form.root()
                                                        : form.root().find(c.on);
                                   MethodFn fn = [&ran](Call& call) {
                                       Event& e = call.event(0);
                                       ran += (ran.empty() ? "" : ",") + call.self().name() +
                                              (e.isPreFilter() ? " (pre)" : "");
                                       return Value();
                                   };
                                   if (c.bySymbol)
                                       holder->bind(Symbol::of(c.bound), std::move(fn));
                                   else
                                       holder->bind(c.bound, std::move(fn));
                               }});
        t.play("open Holders");
        Object& go = *t.desktop().findForm("Holders")->root().find("Go");
        ran.clear();
        Event raised(c.kind, go.shared_from_this());
        t.desktop().raise(raised);
        EXPECT_EQ(ran, c.eventRan);

        ran.clear();
        // Handed over as a plain argument, not raised: the method reads event(0) and needs one. No
        // phases are run for it, so the last row expects "Holders" once here, against "Holders
        // (pre),Holders" for the raised event.
        Event passed(c.kind, go.shared_from_this());
        UIObject(go).call(c.asked, {&passed});
        EXPECT_EQ(ran, c.callRan);
        ran.clear();
        // Asking by symbol must end at the same holder as asking by text, whichever of the two the
        // method was bound with.
        UIObject(go).call(Symbol::of(c.asked), {&passed});
        EXPECT_EQ(ran, c.callRan);
    }
}

TEST(OnePath, AMethodThatRebindsItselfOrClosesItsFormRunsToItsEnd) {
    // Three ways to drop a method while it runs: replacing it directly, closing the form that
    // holds it, and closing the form while the form's close handler replaces it, one step further
    // down the call stack.
    enum class Does { Rebind, Close, CloseWhoseHandlerRebinds };
    struct Case {
        const char* what;
        bool asEvent;  // run as the button's pushButton, or as a custom call
        Does does;
    } cases[] = {
        {"rebinds itself, as an event", true, Does::Rebind},
        {"rebinds itself, as a call", false, Does::Rebind},
        {"closes its form, as an event", true, Does::Close},
        {"closes its form, as a call", false, Does::Close},
        {"closes its form, whose close rebinds it, as an event", true,
         Does::CloseWhoseHandlerRebinds},
        {"closes its form, whose close rebinds it, as a call", false,
         Does::CloseWhoseHandlerRebinds},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestDesktop t;
        t.writeDesign("Holders", kHoldersDesign);
        const char* name = c.asEvent ? "pushButton" : "Work";
        std::vector<std::string> log;
        auto replacement = [&log](Call&) {
            log.push_back("replacement");
            return Value();
        };
        t.desktop().addModule({"Holders", false, [&](OpenForm& form) {
                                   Object& go = *form.root().find("Go");
                                   // Long enough to live on the heap: reading it after its method
                                   // was dropped is a use after free.
                                   std::string note(200, 'n');
                                   go.bind(name, [&, note](Call& call) {
                                       if (c.does == Does::Rebind)
                                           call.self().bind(name, replacement);
                                       else
                                           call.form().close();
                                       // Reads the captured note after the rebind or close above,
                                       // so the running function and its captures must have been
                                       // kept alive until it returns. The line logged is "nnn Go".
                                       log.push_back(note.substr(0, 3) + " " + call.self().name());
                                       return Value(note);
                                   });
                                   if (c.does == Does::CloseWhoseHandlerRebinds)
                                       form.root().bind("close", [&go, name, replacement](Call&) {
                                           go.bind(name, replacement);
                                           return Value();
                                       });
                               }});
        t.play("open Holders");
        OpenForm& form = *t.desktop().findForm("Holders");
        // Holds the form past its closing, so that closed() and the button can still be used
        // below.
        auto keep = form.shared_from_this();
        Object& go = *form.root().find("Go");
        if (c.asEvent)
            t.desktop().pushButton(go);
        else
            EXPECT_EQ(UIObject(go).call(name, {}).asString(), std::string(200, 'n'));
        // Exactly one line: the method ran to its end, and the replacement did not run as part of
        // the same call or event.
        EXPECT_EQ(log, (std::vector<std::string>{"nnn Go"}));
        EXPECT_EQ(form.closed(), c.does != Does::Rebind);
        // A closed form is not asked to run anything more; only the rebinding cases go on to a
        // second run.
        if (c.does != Does::Rebind) continue;
        // The next run finds the new binding.
        log.clear();
        if (c.asEvent)
            t.desktop().pushButton(go);
        else
            UIObject(go).call(name, {});
        EXPECT_EQ(log, (std::vector<std::string>{"replacement"}));
    }
}

}  // namespace
}  // namespace quen
