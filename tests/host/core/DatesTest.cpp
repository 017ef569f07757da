/*
 * Checks date parsing, calendar arithmetic, the local date in a given time zone, and how Value
 * converts between text, numbers and dates. Most cases are pure calls, but the time zone test
 * changes the TZ variable of the whole process, so it saves the old setting and puts it back for
 * the tests that run after it.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "host/core/Dates.h"
#include "host/core/Failure.h"
#include "host/core/Value.h"

namespace quen {
namespace {

TEST(Dates, ParsesExistingDatesAndRefusesOthers) {
    // Rows with exists false expect a Failure, and their zeros are never compared. Two-digit years
    // fall in either century: 94 gives 1994, 49 gives 2049. 1900 has no February 29 because a
    // century year is a leap year only when 400 divides it, as it does 2000.
    struct Case {
        const char* text;
        bool exists;
        int y, m, d;
    } cases[] = {
        {"01/13/94", true, 1994, 1, 13},   {"1/13/1994", true, 1994, 1, 13},
        {"02/29/1992", true, 1992, 2, 29}, {"02/29/1993", false, 0, 0, 0},
        {"04/31/2020", false, 0, 0, 0},    {"12/31/49", true, 2049, 12, 31},
        {"13/01/2020", false, 0, 0, 0},    {"", false, 0, 0, 0},
        {"1/2", false, 0, 0, 0},           {"a/b/c", false, 0, 0, 0},
        {"02/29/2000", true, 2000, 2, 29}, {"02/29/1900", false, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        if (!c.exists) {
            EXPECT_THROW(parseDate(c.text), Failure);
            continue;
        }
        Date d = parseDate(c.text);
        EXPECT_EQ(yearOf(d), c.y);
        EXPECT_EQ(monthOf(d), c.m);
        EXPECT_EQ(dayOf(d), c.d);
    }
}

TEST(Dates, ArithmeticAndCalendarFacts) {
    Date d = makeDate(1994, 1, 13);
    // Twelve days back is January 1, so the thirteenth crosses into the previous year.
    EXPECT_EQ(formatDate(d - std::chrono::days(13)), "12/31/1993");
    EXPECT_EQ(moy(d), "Jan");
    EXPECT_EQ(dowOrd(makeDate(2022, 1, 1)), 7);  // a Saturday
    EXPECT_EQ(dowOrd(makeDate(2015, 2, 1)), 1);  // a Sunday
    EXPECT_EQ(daysInMonth(makeDate(1992, 2, 10)), 29);
    EXPECT_EQ(daysInMonth(makeDate(1993, 2, 10)), 28);
    EXPECT_EQ(daysInMonth(makeDate(2020, 4, 1)), 30);
    EXPECT_THROW(makeDate(10000, 1, 1), Failure);
}

// POSIX zone strings need no zone files: "EAST-14" is 14 hours ahead of UTC.
TEST(Dates, TheLocalDateIsTheTimeZonesDate) {
    using namespace std::chrono;
    // POSIX offsets count hours west of UTC as positive. WEST12 at 05:00 UTC is therefore 17:00
    // the day before, while EAST-14 reaches midnight of January 1 at exactly 10:00 UTC on December
    // 31.
    struct Case {
        const char* zone;
        sys_seconds at;  // UTC
        Date date;
    } cases[] = {
        {"UTC0", sys_days{2024y / 3 / 10} + 20h, makeDate(2024, 3, 10)},
        {"EAST-14", sys_days{2024y / 3 / 10} + 20h, makeDate(2024, 3, 11)},
        {"WEST12", sys_days{2024y / 3 / 10} + 20h, makeDate(2024, 3, 10)},
        {"WEST12", sys_days{2024y / 3 / 10} + 5h, makeDate(2024, 3, 9)},
        {"EAST-14", sys_days{2023y / 12 / 31} + 10h, makeDate(2024, 1, 1)},
        {"EAST-14", sys_days{2023y / 12 / 31} + 9h + 59min + 59s, makeDate(2023, 12, 31)},
    };
    const char* saved = std::getenv("TZ");
    // Copied because setenv may invalidate the pointer getenv returned; afterwards that pointer
    // only tells whether TZ was set.
    const std::string before = saved ? saved : "";
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.zone) + " " + formatDate(floor<days>(c.at)));
        setenv("TZ", c.zone, 1);
        tzset();
        EXPECT_EQ(formatDate(localDate(c.at)), formatDate(c.date));
    }
    // An unset TZ means the system's default zone, which an empty one does not, so the two are
    // restored differently.
    if (saved)
        setenv("TZ", before.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

TEST(ValueConversions, TextNumbersAcceptABlankAtEitherEnd) {
    EXPECT_EQ(Value("12 ").asInt(), 12);
    EXPECT_EQ(Value(" 12").asInt(), 12);
    EXPECT_DOUBLE_EQ(Value(" 2.5 ").asNumber(), 2.5);
    EXPECT_THROW(Value("12x").asInt(), Failure);
    EXPECT_THROW(Value("").asNumber(), Failure);
    // Numeric text, but above 32767, the largest 16-bit integer.
    EXPECT_THROW(Value("40000").asSmallInt(), Failure);
    EXPECT_THROW(Value().asInt(), Failure);
}

TEST(ValueConversions, TextFormsAndBlanks) {
    EXPECT_EQ(Value(true).asString(), "True");
    EXPECT_EQ(Value(std::int32_t{42}).asString(), "42");
    EXPECT_EQ(Value(2.5).asString(), "2.5");
    EXPECT_EQ(Value(makeDate(1994, 1, 13)).asString(), "01/13/1994");
    EXPECT_TRUE(Value().isBlank());
    EXPECT_FALSE(Value().isAssigned());
    EXPECT_TRUE(Value("").isBlank());
    // Blank and unassigned differ: a default Value is both, this one is blank yet assigned.
    EXPECT_TRUE(Value::blank().isAssigned());
    EXPECT_FALSE(Value("N").isBlank());
    EXPECT_EQ(Value("01/13/94").asDate(), makeDate(1994, 1, 13));
    EXPECT_TRUE(Value(std::int16_t{3}) == Value(3.0));
    EXPECT_TRUE(Value("N") == Value("N"));
}

}  // namespace
}  // namespace quen
