// Instance names, handles and the per-instance stores of the class form.
#include <gtest/gtest.h>

#include "classform/InstanceName.h"
#include "host/core/Failure.h"
#include "host/desktop/Form.h"
#include "host/desktop/Method.h"
#include "host/tables/TCursor.h"
#include "tests/classform/ClassFormTest.h"

namespace quen::testing {
namespace {

using corvane::Registry;
using corvane::VarName;

// "¬" as names hold it.
const std::string T = "\xC2\xAC";

TEST(InstanceName, PiecesOfTheName) {
    struct Case {
        std::string name, cls, own;
        bool tagged;
        std::string tag;
    } cases[] = {
        {"_Bmega_Mybutton" + T + "60", "Bmega", "Mybutton", true, "60"},
        {"_DL_" + T + "63", "DL", "", true, "63"},
        {"_LT_2", "LT", "2", false, ""},
        {"mainlist", "", "", false, ""},
        {"_Bmega" + T + "5", "Bmega" + T + "5", "", true, "5"},
        {"_Bsetvar_one_two", "Bsetvar", "one", false, ""},
        {"_DL_x" + T + "7" + T + "9", "DL", "x", true, "7"},
        {"plain" + T + "4", "", "", true, "4"},
        {"_", "", "", false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(corvane::classPiece(c.name), c.cls);
        EXPECT_EQ(corvane::ownNamePiece(c.name), c.own);
        EXPECT_EQ(corvane::hasTag(c.name), c.tagged);
        if (c.tagged) {
            EXPECT_EQ(corvane::tagText(c.name), c.tag);
        }
    }
}

constexpr const char* kBoxes = R"(
    {"type": "box", "name": "_Blank_a", "x": 0, "y": 0, "w": 300, "h": 300},
    {"type": "box", "name": "_Blank_b", "x": 300, "y": 0, "w": 300, "h": 300},
    {"type": "box", "name": "_Blank_c", "x": 600, "y": 0, "w": 300, "h": 300},
    {"type": "box", "name": "_Blank_d", "x": 900, "y": 0, "w": 300, "h": 300},
    {"type": "box", "name": "_Blank_e", "x": 1200, "y": 0, "w": 300, "h": 300},
    {"type": "box", "name": "_Blank_f", "x": 1500, "y": 0, "w": 300, "h": 300},
    {"type": "box", "name": "_DL_lookA¬83", "x": 0, "y": 600, "w": 300, "h": 300},
    {"type": "box", "name": "_DL_lookB¬83", "x": 300, "y": 600, "w": 300, "h": 300},
    {"type": "box", "name": "_Blank_s60¬60", "x": 600, "y": 600, "w": 300, "h": 300},
    {"type": "box", "name": "_Blank_s61¬61", "x": 900, "y": 600, "w": 300, "h": 300},
    {"type": "box", "name": "_Blank_s12¬12", "x": 1200, "y": 600, "w": 300, "h": 300},
    {"type": "box", "name": "_Blank_s1¬1", "x": 1500, "y": 600, "w": 300, "h": 300},
    {"type": "box", "name": "nounderscore¬9", "x": 0, "y": 1200, "w": 300, "h": 300},
    {"type": "box", "name": "_Blank_bad¬x1", "x": 300, "y": 1200, "w": 300, "h": 300})";

class Registry_ : public ClassFormTest {
  protected:
    void SetUp() override {
        writeUserForm("Boxes", kBoxes);
        t.play("open Boxes");
    }
    Value var(const std::string& obj, const std::string& name) {
        Value v("unset");
        registry().gv(object(obj), name, v);
        return v;
    }
};

TEST_F(Registry_, HandlesStartAtOneAndReturnedOnesAreReissuedOldestFirst) {
    Registry& r = registry();
    for (const char* n : {"_Blank_a", "_Blank_b", "_Blank_c", "_Blank_d", "_Blank_e"})
        r.GetTagName(object(n));
    EXPECT_EQ(object("_Blank_a*").name(), "_Blank_a" + T + "1");
    EXPECT_EQ(object("_Blank_e*").name(), "_Blank_e" + T + "5");
    r.sv(object("_Blank_c*"), "fred", Value("of c"));
    r.ReturnHandle(object("_Blank_c*"));
    r.ReturnHandle(object("_Blank_e*"));
    r.ReturnHandle(object("_Blank_c*"));  // each handle at most once
    EXPECT_EQ(r.SpareOb, (std::deque<std::int32_t>{3, 5}));
    // A returned handle's variables stay until the handle is issued again.
    EXPECT_EQ(var("_Blank_c*", "fred").asString(), "of c");
    EXPECT_EQ(r.RegisterOb(object("_Blank_f")), 3);
    EXPECT_EQ(var("_Blank_c*", "fred").asString(), "unset");
    EXPECT_EQ(r.GetNewObHandle(), 5);
    EXPECT_EQ(r.GetNewObHandle(), 6);
}

TEST_F(Registry_, ReissuingAHandleClearsItsEntriesAndNoOtherHandles) {
    Registry& r = registry();
    r.nextOb = 5;
    Object& six = object("_Blank_a");
    r.GetTagName(six);
    ASSERT_EQ(six.name(), "_Blank_a" + T + "6");
    r.sv(six, "x", Value("six"));
    r.sv(object("_Blank_s60*"), "x", Value("sixty"));
    r.sv(object("_Blank_s61*"), "0x", Value("sixty-one"));
    r.ReturnHandle(six);
    EXPECT_EQ(r.RegisterOb(object("_Blank_b")), 6);
    EXPECT_EQ(var("_Blank_a*", "x").asString(), "unset");
    EXPECT_EQ(var("_Blank_s60*", "x").asString(), "sixty");
    EXPECT_EQ(var("_Blank_s61*", "0x").asString(), "sixty-one");
}

TEST_F(Registry_, StoreKeysKeepHandleAndNameApartAndIgnoreLetterCase) {
    Registry& r = registry();
    r.sv(object("_Blank_s1*"), "2x", Value("one"));
    r.sv(object("_Blank_s12*"), "x", Value("twelve"));
    EXPECT_EQ(var("_Blank_s1*", "2x").asString(), "one");
    EXPECT_EQ(var("_Blank_s12*", "x").asString(), "twelve");
    r.sv(object("_Blank_s1*"), "btnIsDown", Value(true));
    EXPECT_TRUE(var("_Blank_s1*", "btnisdown").asLogical());
    r.sv(object("_Blank_s1*"), "BTNISDOWN", Value(false));
    EXPECT_FALSE(var("_Blank_s1*", "btnIsDown").asLogical());
    EXPECT_EQ(r.TheVars.size(), 3u);
}

// Each instance keeps the value it reached last; another instance of the same handle adding
// entries, which moves them all, or storing a new value leaves no stale value behind.
TEST_F(Registry_, AValueReachedLastStaysRightWhileTheHandlesEntriesGrow) {
    Registry& r = registry();
    Object& a = object("_DL_lookA*");
    Object& b = object("_DL_lookB*");
    r.sv(a, "keep", Value(std::int32_t{1}));
    EXPECT_EQ(var("_DL_lookA*", "keep").asInt(), 1);
    for (int i = 0; i < 100; ++i) r.sv(b, "v" + std::to_string(i), Value(i));
    EXPECT_EQ(var("_DL_lookA*", "keep").asInt(), 1);
    EXPECT_EQ(var("_DL_lookA*", "V42").asInt(), 42);
    r.sv(b, "KEEP", Value(std::int32_t{2}));
    EXPECT_EQ(var("_DL_lookA*", "keep").asInt(), 2);
    r.sv(a, "keep", Value(std::int32_t{3}));
    EXPECT_EQ(var("_DL_lookB*", "Keep").asInt(), 3);
    EXPECT_EQ(r.TheVars.size(), 101u);
}

// A class method keeps its variable names with their symbols; procedures and scripts give
// them as text. Either way, in any letter case, a name reaches its own entry, whichever way
// the entry reached before it was named.
TEST_F(Registry_, KeptAndTextNamesReachTheirOwnEntriesWhateverWasReachedLast) {
    Registry& r = registry();
    Object& u = object("_Blank_a");
    const VarName keptA = VarName::interned("alpha"), keptB = VarName::interned("beta");
    // Text that a procedure or a script hands over carries no symbol.
    const std::string alphaText = "ALPHA", betaText = "beta";
    r.sv(u, keptA, Value("a"));
    r.sv(u, "beta", Value("b"));
    struct Case {
        const char* name;
        VarName asked;
        const char* expected;
    } cases[] = {
        {"kept, after text", keptA, "a"},
        {"text, after kept", "beta", "b"},
        {"kept, after kept of another", keptB, "b"},
        {"text in another case, after kept", "ALPHA", "a"},
        {"text, after text", "Beta", "b"},
        {"kept, after text of another", keptA, "a"},
        {"text of another, after kept", "beta", "b"},
        {"kept in another case", VarName::interned("BETA"), "b"},
        {"text, after kept of another", "alpha", "a"},
        {"text of a string, after a literal", VarName(alphaText), "a"},
        {"text of another string", VarName(betaText), "b"},
        {"a literal, after a string", "beta", "b"},
        {"a literal of another, after a string", "Alpha", "a"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Value v("unset");
        EXPECT_TRUE(r.gv(u, c.asked, v));
        EXPECT_EQ(v.asString(), c.expected);
    }
    // A store through a kept name lands where text finds it, and the other way round.
    r.sv(u, keptB, Value("b2"));
    EXPECT_EQ(var("_Blank_a*", "BETA").asString(), "b2");
    r.sv(u, "Alpha", Value("a2"));
    Value v;
    EXPECT_TRUE(r.gv(u, keptA, v));
    EXPECT_EQ(v.asString(), "a2");
    EXPECT_EQ(r.TheVars.size(), 2u);
}

TEST_F(Registry_, GvOfANameNeverStoredLeavesTheVariableAlone) {
    Value v(std::int32_t{42});
    EXPECT_FALSE(registry().gv(object("_Blank_a"), "nothing", v));
    EXPECT_EQ(v.asInt(), 42);
}

TEST_F(Registry_, SavedTagsAreUsedUnchangedSharedAndGivenBackOnce) {
    Registry& r = registry();
    EXPECT_EQ(r.GetTagName(object("_DL_lookA*")), "83");
    EXPECT_EQ(r.nextOb, 0);  // nothing was issued
    // B looked first and found nothing: what A stores under the shared tag reaches it.
    EXPECT_EQ(var("_DL_lookB*", "cdel").asString(), "unset");
    r.sv(object("_DL_lookA*"), "CDel", Value(true));
    EXPECT_TRUE(var("_DL_lookB*", "cdel").asLogical());
    t.play("open Boxes");  // a second copy, so that closing the first leaves the registry
    t.desktop().closeForm(*t.desktop().forms().front());
    // Both 83s and the other saved tags, each once, in the order the objects closed.
    EXPECT_EQ(r.SpareOb, (std::deque<std::int32_t>{83, 60, 61, 12, 1}));
    EXPECT_EQ(r.GetNewObHandle(), 83);
}

TEST_F(Registry_, ANameWithATagButNoUnderscoreNeverGivesItsHandleBack) {
    Registry& r = registry();
    r.ReturnHandle(object("nounderscore*"));
    r.ReturnHandle(object("_Blank_a"));  // untagged
    EXPECT_TRUE(r.SpareOb.empty());
    EXPECT_EQ(object("_Blank_a").name(), "_Blank_a");
    EXPECT_THROW(r.ReturnHandle(object("_Blank_bad*")), Failure);
}

TEST_F(Registry_, ClosingAFormReturnsEveryTaggedHandleOnceAndAFaultyTagFailsIntoItsClose) {
    Registry& r = registry();
    r.GetTagName(object("_Blank_a"));
    r.GetTagName(object("_Blank_b"));
    t.play("open Boxes");
    t.desktop().closeForm(*t.desktop().forms().front());
    EXPECT_EQ(r.SpareOb, (std::deque<std::int32_t>{1, 2, 83, 60, 61, 12}));
    // The tag x1 is no number: MyClose lets the failure reach the user form's close.
    EXPECT_TRUE(transcriptHas("failure in close of BoxesForm"));
}

TEST_F(Registry_, CursorsAreKeptPerInstanceAndAReissuedHandleStartsWithoutThem) {
    Form corvaneForm;
    ASSERT_TRUE(corvaneForm.attach(t.desktop(), "Corvane"));
    UIObject a(object("_Blank_a"));
    TCursor messages;
    messages.open(t.desktop(), ":Quen:Message");
    ASSERT_TRUE(messages.locate("DialogId", Value("peKeyViol")));
    corvaneForm.call("SetCursor", {&a, Value("msg"), &messages});
    messages.first();  // the stored cursor stays where it was bound
    TCursor got;
    EXPECT_TRUE(corvaneForm.call("getCursor", {&a, Value("MSG"), &got}).asLogical());
    EXPECT_EQ(got.field("DialogId").asString(), "peKeyViol");
    TCursor none;
    EXPECT_FALSE(corvaneForm.call("getCursor", {&a, Value("other"), &none}).asLogical());
    EXPECT_FALSE(none.isOpen());
    registry().ReturnHandle(object("_Blank_a*"));
    EXPECT_EQ(registry().GetNewObHandle(), 1);
    TCursor after;
    EXPECT_FALSE(corvaneForm.call("getCursor", {&a, Value("msg"), &after}).asLogical());
}

}  // namespace
}  // namespace quen::testing
