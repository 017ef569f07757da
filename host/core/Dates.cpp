/*
 * Converts between dates, their text and their calendar parts. Parsed text goes through makeDate,
 * so typed dates and those built from numbers meet the same year range and calendar checks, and
 * both report errors through fail. The accessors turn the date back into year, month and day on
 * each call.
 */
#include "host/core/Dates.h"

#include <charconv>
#include <ctime>

#include "host/core/Failure.h"

namespace quen {

using namespace std::chrono;

namespace {
constexpr int kMinYear = 100;
constexpr int kMaxYear = 9999;
}  // namespace

Date makeDate(int y, int m, int d) {
    if (y < kMinYear || y > kMaxYear)
        fail("the year " + std::to_string(y) + " is outside the range of dates");
    year_month_day ymd{year{y}, month{static_cast<unsigned>(m)}, day{static_cast<unsigned>(d)}};
    if (m < 1 || m > 12 || d < 1 || !ymd.ok())
        fail("there is no date " + std::to_string(m) + "/" + std::to_string(d) + "/" +
             std::to_string(y));
    return sys_days{ymd};
}

Date parseDate(std::string_view text) {
    std::string_view t = text;
    while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
    while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
    int parts[3] = {0, 0, 0};
    int digits[3] = {0, 0, 0};
    std::size_t pos = 0;
    for (int i = 0; i < 3; ++i) {
        std::size_t start = pos;
        while (pos < t.size() && t[pos] >= '0' && t[pos] <= '9') ++pos;
        digits[i] = static_cast<int>(pos - start);
        // The limit of four digits also keeps the number well inside int, which is why the result
        // of from_chars goes unchecked.
        if (digits[i] == 0 || digits[i] > 4) fail("\"" + std::string(text) + "\" is not a date");
        std::from_chars(t.data() + start, t.data() + pos, parts[i]);
        if (i < 2) {
            // Each separator is tested by itself, so "1-2/2020" parses too.
            if (pos >= t.size() || (t[pos] != '/' && t[pos] != '-' && t[pos] != '.'))
                fail("\"" + std::string(text) + "\" is not a date");
            ++pos;
        }
    }
    if (pos != t.size()) fail("\"" + std::string(text) + "\" is not a date");
    int y = parts[2];
    // The count of digits decides, not the value: "49" becomes 2049 and "50" becomes 1950, while
    // "0049" stays 49 and makeDate refuses it.
    if (digits[2] <= 2) y += y < 50 ? 2000 : 1900;
    return makeDate(y, parts[0], parts[1]);
}

std::string formatDate(Date d) {
    year_month_day ymd{d};
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02u/%02u/%04d", static_cast<unsigned>(ymd.month()),
                  static_cast<unsigned>(ymd.day()), static_cast<int>(ymd.year()));
    return buf;
}

Date localDate(system_clock::time_point t) {
    std::time_t seconds = system_clock::to_time_t(t);
    std::tm local{};
    localtime_r(&seconds, &local);
    // tm_year counts from 1900 and tm_mon from 0, while tm_mday already starts at 1.
    return sys_days{year{local.tm_year + 1900} / (local.tm_mon + 1) / local.tm_mday};
}

int dayOf(Date d) {
    return static_cast<int>(static_cast<unsigned>(year_month_day{d}.day()));
}
int monthOf(Date d) {
    return static_cast<int>(static_cast<unsigned>(year_month_day{d}.month()));
}
int yearOf(Date d) {
    return static_cast<int>(year_month_day{d}.year());
}

std::string moy(Date d) {
    static const char* names[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                  "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    return names[monthOf(d) - 1];
}

int dowOrd(Date d) {
    // c_encoding gives 0 for Sunday to 6 for Saturday, hence the added 1.
    return static_cast<int>(weekday{d}.c_encoding()) + 1;
}

int daysInMonth(Date d) {
    year_month_day ymd{d};
    // month_day_last resolves against the year, so February gives 29 in 2024 and 28 in 2023.
    return static_cast<int>(
        static_cast<unsigned>(year_month_day_last{ymd.year(), month_day_last{ymd.month()}}.day()));
}

}  // namespace quen
