#pragma once
// Date services. Text dates are month/day/year; two-digit years below 50 are 20xx.
#include <chrono>
#include <string>
#include <string_view>

#include "host/core/Value.h"

namespace quen {

// Builds a date; fails when the day does not exist in that month or the year is out of range.
Date makeDate(int year, int month, int day);
// Parses "m/d/y" (also "-" or "." separators); fails on text that is not an existing date.
Date parseDate(std::string_view text);
std::string formatDate(Date d);  // "mm/dd/yyyy"
// The date in the local time zone at the moment t.
Date localDate(std::chrono::system_clock::time_point t);

int dayOf(Date d);
int monthOf(Date d);
int yearOf(Date d);
std::string moy(Date d);  // "Jan" ... "Dec"
int dowOrd(Date d);       // 1 Sunday .. 7 Saturday
int daysInMonth(Date d);

}  // namespace quen
