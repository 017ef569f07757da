/*
 * Checks the interning of names: Symbol::of enters a name and Symbol::find only looks one up, both
 * ignoring the case of ASCII letters. No test takes back what it has interned, so one that expects
 * a miss relies on a name that nothing has interned earlier in the process.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "host/core/Symbol.h"

namespace quen {
namespace {

// Both names of a pair are interned, then compared as symbols and by id, so the two comparisons
// must agree. "pushButton" and "PUSHBUTTON" share one id, while "Item1" and "Item2" get two.
TEST(Symbol, OneIdForEverySpellingOfANameAndDistinctIdsForDistinctNames) {
    struct Case {
        const char* a;
        const char* b;
        bool same;
    } cases[] = {
        {"pushButton", "pushButton", true},
        {"pushButton", "PUSHBUTTON", true},
        {"pushButton", "pushbutton", true},
        {"MyOpen", "myOPEN", true},
        {"Who_2", "WHO_2", true},
        {"pushButton", "pushButtons", false},
        {"pushButton", "pushButto", false},
        {"open", "close", false},
        {"a", "b", false},
        {"Item1", "Item2", false},
        // Only ASCII letters fold: other bytes stay apart.
        {"x\xc3\xa9", "X\xc3\x89", false},
        {"", "", true},
        {"", " ", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        Symbol a = Symbol::of(c.a);
        Symbol b = Symbol::of(c.b);
        // Holds for the empty name too: its symbol tests true, unlike the one a failed look-up
        // gives.
        EXPECT_TRUE(a);
        EXPECT_EQ(a == b, c.same);
        EXPECT_EQ(a.id() == b.id(), c.same);
        // Interning again gives the same id, and a look-up finds it without interning.
        EXPECT_EQ(Symbol::of(c.a), a);
        EXPECT_EQ(Symbol::find(c.b), b);
    }
}

TEST(Symbol, KeepsTheFirstSpellingAndFindsOnlyWhatWasInterned) {
    Symbol first = Symbol::of("FirstSpelling");
    EXPECT_EQ(Symbol::of("FIRSTSPELLING").name(), "FirstSpelling");
    EXPECT_EQ(first.name(), "FirstSpelling");

    // The miss must leave nothing behind, or the second look-up would no longer equal an empty
    // Symbol.
    EXPECT_FALSE(Symbol::find("neverInternedAnywhere"));
    EXPECT_EQ(Symbol::find("neverInternedAnywhere"), Symbol());
    EXPECT_EQ(Symbol().name(), "");
    Symbol later = Symbol::of("NeverInternedAnywhere");
    EXPECT_EQ(Symbol::find("neverinternedanywhere"), later);
    EXPECT_NE(later, first);
}

// A name given as a C string is found again by its address; a buffer there that holds another
// name later gets that name's symbol, whatever was found there before.
TEST(Symbol, ACStringIsFoundAgainByItsAddressOnlyWhileItHoldsTheSameText) {
    // Interned before the loop, so that each miss in the table comes from the text in the buffer
    // and not from a name yet to be entered.
    const Symbol alpha = Symbol::of("bufferAlpha"), beta = Symbol::of("bufferBeta");
    const Symbol longer = Symbol::of("aNameLongerThanWhatAnAddressKeeps");
    struct Case {
        const char* holds;
        Symbol found;
    } cases[] = {
        {"bufferAlpha", alpha},
        {"bufferAlpha", alpha},
        {"BUFFERALPHA", alpha},
        {"bufferBeta", beta},
        {"bufferAlph", Symbol()},
        {"bufferAlphaX", Symbol()},
        {"bufferAlpha", alpha},
        {"aNameLongerThanWhatAnAddressKeeps", longer},
        {"aNameLongerThanWhatAnAddressKeeps", longer},
        {"", Symbol::of(std::string_view())},
        {"bufferBeta", beta},
    };
    // One buffer serves every case, so the address stays the same while the text changes.
    // "bufferAlph" and "bufferAlphaX" must miss although "bufferAlpha" was found here: comparing
    // only a common prefix would take them for it.
    char buffer[64];
    for (const auto& c : cases) {
        SCOPED_TRACE(c.holds);
        std::strcpy(buffer, c.holds);
        EXPECT_EQ(Symbol::find(static_cast<const char*>(buffer)), c.found);
    }
    // A name found as none is interned by of and found from then on.
    std::strcpy(buffer, "bufferGamma");
    // Leaves a miss as the last result for this address, which the calls below must not repeat.
    EXPECT_FALSE(Symbol::find(static_cast<const char*>(buffer)));
    Symbol gamma = Symbol::of(static_cast<const char*>(buffer));
    EXPECT_EQ(gamma, Symbol::of("BufferGamma"));
    EXPECT_EQ(Symbol::find(static_cast<const char*>(buffer)), gamma);
    EXPECT_EQ(gamma.name(), "bufferGamma");
}

TEST(Symbol, ViewsOfSpellingsStayValidAsTheTableGrows) {
    // The view owns no characters, so it would dangle if growth moved or freed the stored
    // spelling.
    std::string_view early = Symbol::of("earlyName").name();
    for (int i = 0; i < 5000; ++i) Symbol::of("grow" + std::to_string(i));
    EXPECT_EQ(early, "earlyName");
    EXPECT_EQ(Symbol::find("GROW4999").name(), "grow4999");
}

TEST(Symbol, ThreadsInterningTogetherAgreeOnOneIdForEachName) {
    constexpr int kThreads = 8;
    constexpr int kNames = 300;
    // Sized before the threads start: each thread appends only to its own got[t], so the results
    // need no lock.
    std::vector<std::vector<Symbol>> got(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t, &got] {
            // Half the threads spell every name in capitals.
            for (int i = 0; i < kNames; ++i)
                got[t].push_back(Symbol::of((t % 2 ? "SHARED" : "shared") + std::to_string(i)));
        });
    // The lists may be read only once every thread has finished appending.
    for (auto& th : threads) th.join();
    for (int i = 0; i < kNames; ++i) {
        SCOPED_TRACE(i);
        for (int t = 1; t < kThreads; ++t) EXPECT_EQ(got[t][i], got[0][i]);
        EXPECT_EQ(Symbol::find("Shared" + std::to_string(i)), got[0][i]);
        // Without this, a table giving every name the same id would pass.
        if (i > 0) {
            EXPECT_NE(got[0][i], got[0][i - 1]);
        }
    }
}

}  // namespace
}  // namespace quen
