/*
 * Converts a dynamic value to the type a caller asks for, and compares two values. Each conversion
 * switches on the kind held, and a kind it has no answer for raises a Failure naming that kind.
 * Text becomes a number through parseNumber and a fraction a whole number through toInt32, so the
 * rules for blanks, rounding and range sit in those two helpers.
 */
#include "host/core/Value.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "host/core/Dates.h"
#include "host/core/Failure.h"

namespace quen {

namespace {

// The host's numeric conversions accept a blank at either end ("12 " is 12).
std::string_view trimBlanks(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

// The whole text must be the number: strtod stops at the first character it cannot use, and end
// must then stand at the end of t. So "12 " gives 12 and "12a" fails.
double parseNumber(const std::string& text) {
    std::string t(trimBlanks(text));
    if (t.empty()) fail("\"" + text + "\" is not a number");
    char* end = nullptr;
    // strtod sets errno but never clears it; an old ERANGE would refuse a good number.
    errno = 0;
    double d = std::strtod(t.c_str(), &end);
    // strtod also reads "inf" and "nan", which isfinite refuses.
    if (end != t.c_str() + t.size() || errno == ERANGE || !std::isfinite(d))
        fail("\"" + text + "\" is not a number");
    return d;
}

std::int32_t toInt32(double d, const std::string& what) {
    // Written as a negated test so that NaN, which fails both comparisons, is refused too. It must
    // run before the cast, which is undefined for a value that does not fit.
    if (!(d >= std::numeric_limits<std::int32_t>::min() &&
          d <= std::numeric_limits<std::int32_t>::max()))
        fail(what + " is out of the range of whole numbers");
    // Cuts towards zero: 2.9 gives 2 and -2.9 gives -2.
    return static_cast<std::int32_t>(std::trunc(d));
}

// Fifteen significant digits hide binary rounding: 0.1 + 0.2 gives "0.3", and 3.0 gives "3".
std::string formatNumber(double d) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.15g", d);
    return buf;
}

}  // namespace

const char* kindName(ValueKind kind) {
    switch (kind) {
        case ValueKind::Unassigned:
            return "unassigned";
        case ValueKind::Blank:
            return "blank";
        case ValueKind::Logical:
            return "logical";
        case ValueKind::SmallInt:
            return "small integer";
        case ValueKind::LongInt:
            return "long integer";
        case ValueKind::Number:
            return "number";
        case ValueKind::Text:
            return "text";
        case ValueKind::Date:
            return "date";
    }
    return "?";
}

bool Value::isBlank() const {
    switch (kind()) {
        case ValueKind::Unassigned:
        case ValueKind::Blank:
            return true;
        case ValueKind::Text:
            return text_.empty();
        default:
            return false;
    }
}

// Spellings are matched exactly, so "TRUE" and "yes" fail, as do numbers and blanks.
bool Value::asLogical() const {
    switch (kind()) {
        case ValueKind::Logical:
            return plainAs<bool>();
        case ValueKind::Text: {
            const auto& s = text_;
            if (s == "True" || s == "true" || s == "Yes") return true;
            if (s == "False" || s == "false" || s == "No") return false;
            fail("\"" + s + "\" is not a logical");
        }
        default:
            fail(std::string("a ") + kindName(kind()) + " value is not a logical");
    }
}

// asInt() answers for a long integer itself and comes here for the rest. Blank, unassigned and
// empty text fail rather than count as 0.
std::int32_t Value::convertedInt() const {
    switch (kind()) {
        case ValueKind::SmallInt:
            return plainAs<std::int16_t>();
        case ValueKind::LongInt:
            return plainAs<std::int32_t>();
        case ValueKind::Number:
            return toInt32(plainAs<double>(), formatNumber(plainAs<double>()));
        case ValueKind::Logical:
            return plainAs<bool>() ? 1 : 0;
        case ValueKind::Text: {
            const auto& s = text_;
            return toInt32(parseNumber(s), "\"" + s + "\"");
        }
        default:
            fail(std::string("a ") + kindName(kind()) + " value is not a whole number");
    }
}

std::int16_t Value::asSmallInt() const {
    // Goes by asInt(), so the text "12.7" is cut to 12 before the range is checked.
    std::int32_t i = asInt();
    if (i < std::numeric_limits<std::int16_t>::min() ||
        i > std::numeric_limits<std::int16_t>::max())
        fail(std::to_string(i) + " is out of the range of small integers");
    return static_cast<std::int16_t>(i);
}

// A logical is refused here, though asInt() turns it into 1 or 0.
double Value::asNumber() const {
    switch (kind()) {
        case ValueKind::SmallInt:
            return plainAs<std::int16_t>();
        case ValueKind::LongInt:
            return plainAs<std::int32_t>();
        case ValueKind::Number:
            return plainAs<double>();
        case ValueKind::Text:
            return parseNumber(text_);
        default:
            fail(std::string("a ") + kindName(kind()) + " value is not a number");
    }
}

std::string Value::asString() const {
    switch (kind()) {
        case ValueKind::Unassigned:
        case ValueKind::Blank:
            return "";
        case ValueKind::Logical:
            return plainAs<bool>() ? "True" : "False";
        case ValueKind::SmallInt:
            return std::to_string(plainAs<std::int16_t>());
        case ValueKind::LongInt:
            return std::to_string(plainAs<std::int32_t>());
        case ValueKind::Number:
            return formatNumber(plainAs<double>());
        case ValueKind::Text:
            return text_;
        case ValueKind::Date:
            return formatDate(date());
    }
    return "";
}

Date Value::asDate() const {
    switch (kind()) {
        case ValueKind::Date:
            return date();
        case ValueKind::Text:
            return parseDate(text_);
        default:
            fail(std::string("a ") + kindName(kind()) + " value is not a date");
    }
}

// Two numbers of different kinds meet as doubles, which hold every 32-bit integer exactly.
// Otherwise texts decide: the text "3" equals the long integer 3 while "3.0" does not, and blank,
// unassigned and empty text are equal.
bool operator==(const Value& a, const Value& b) {
    auto numeric = [](ValueKind k) {
        return k == ValueKind::SmallInt || k == ValueKind::LongInt || k == ValueKind::Number;
    };
    if (numeric(a.kind()) && numeric(b.kind())) return a.asNumber() == b.asNumber();
    if (a.kind() == ValueKind::Date && b.kind() == ValueKind::Date) return a.asDate() == b.asDate();
    return a.asString() == b.asString();
}

}  // namespace quen
