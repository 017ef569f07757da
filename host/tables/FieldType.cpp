/*
 * Translates field types to and from their short codes and their declared names in a store, and
 * fits values to a type. The writing and reading functions form pairs over the same kinds, so a
 * kind added to one switch has to be added to its counterpart and to toFieldValue. Text that
 * cannot be read ends in a failure for codes, dates and values, but in an empty optional for
 * declared types, which leaves the caller to decide.
 */
#include "host/tables/FieldType.h"

#include <charconv>
#include <chrono>
#include <cstdio>
#include <limits>

#include "host/core/Dates.h"
#include "host/core/Failure.h"
#include "host/core/Name.h"

namespace quen {

namespace {

// Characters of UTF-8 text: bytes that do not continue a character.
std::size_t characterCount(std::string_view s) {
    std::size_t n = 0;
    // UTF-8 continuation bytes have the form 10xxxxxx, so "é" (C3 A9) counts once, for its first
    // byte.
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

}  // namespace

FieldType parseFieldType(std::string_view code) {
    // The failure leaves by exception; the FieldType result only lets the call stand in a return
    // statement.
    auto bad = [&]() -> FieldType {
        fail("\"" + std::string(code) + "\" is not a field type (A1..A255, S, I, N, D or L)");
    };
    if (code.empty()) return bad();
    char c = foldCase(code.front());
    std::string_view rest = code.substr(1);
    if (c == 'a') {
        int width = 0;
        // Reading has to stop exactly at the end of the text: "A10" gives 10, while "A10x" stops
        // at the x and is refused. "A0" and "A256" are read whole but fall outside the width's
        // range.
        auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), width);
        if (rest.empty() || ec != std::errc() || end != rest.data() + rest.size() || width < 1 ||
            width > kMaxAlphaWidth)
            bad();
        return {FieldKind::Alpha, width};
    }
    // The other types take no width, so "S5" is refused rather than read as "S".
    if (!rest.empty()) bad();
    switch (c) {
        case 's':
            return {FieldKind::Short, 0};
        case 'i':
            return {FieldKind::Long, 0};
        case 'n':
            return {FieldKind::Number, 0};
        case 'd':
            return {FieldKind::Date, 0};
        case 'l':
            return {FieldKind::Logical, 0};
        default:
            return bad();
    }
}

std::string fieldTypeCode(FieldType type) {
    switch (type.kind) {
        case FieldKind::Alpha:
            return "A" + std::to_string(type.width);
        case FieldKind::Short:
            return "S";
        case FieldKind::Long:
            return "I";
        case FieldKind::Number:
            return "N";
        case FieldKind::Date:
            return "D";
        case FieldKind::Logical:
            return "L";
    }
    return "?";
}

std::string declaredType(FieldType type) {
    switch (type.kind) {
        case FieldKind::Alpha:
            return "TEXT(" + std::to_string(type.width) + ")";
        case FieldKind::Short:
            return "SMALLINT";
        case FieldKind::Long:
            return "LONGINT";
        case FieldKind::Number:
            return "REAL";
        case FieldKind::Date:
            return "DATE";
        case FieldKind::Logical:
            return "BOOLEAN";
    }
    return "?";
}

std::optional<FieldType> fromDeclaredType(std::string_view declared) {
    if (sameName(declared, "SMALLINT")) return FieldType{FieldKind::Short, 0};
    if (sameName(declared, "LONGINT")) return FieldType{FieldKind::Long, 0};
    if (sameName(declared, "REAL")) return FieldType{FieldKind::Number, 0};
    if (sameName(declared, "DATE")) return FieldType{FieldKind::Date, 0};
    if (sameName(declared, "BOOLEAN")) return FieldType{FieldKind::Logical, 0};
    // The length test asks for at least one character between the parentheses. "TEXT(10)" has 8
    // characters, so the 2 from position 5 on, "10", go to alphaOfWidth.
    if (declared.size() > 6 && sameName(declared.substr(0, 5), "TEXT(") && declared.back() == ')')
        return alphaOfWidth(declared.substr(5, declared.size() - 6));
    return std::nullopt;
}

std::optional<FieldType> alphaOfWidth(std::string_view digits) {
    int width = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), width);
    // The same rule as for the codes, but a bad width gives nothing instead of failing, as the
    // text may simply be a type unknown here.
    if (ec == std::errc() && end == digits.data() + digits.size() && width >= 1 &&
        width <= kMaxAlphaWidth)
        return FieldType{FieldKind::Alpha, width};
    return std::nullopt;
}

std::string isoDate(Date d) {
    std::chrono::year_month_day ymd{d};
    char buf[16];
    // Zero padding gives month and day two digits and the year at least four, so for years 0000 to
    // 9999 the order of the texts is the order of the dates.
    std::snprintf(buf, sizeof buf, "%04d-%02u-%02u", static_cast<int>(ymd.year()),
                  static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()));
    return buf;
}

Date fromIsoDate(const std::string& text) {
    int y = 0, m = 0, d = 0;
    char tail = 0;
    // The extra %c catches whatever follows the day: "2024-01-05x" converts four items, so exactly
    // three means that the text ended there.
    if (std::sscanf(text.c_str(), "%d-%d-%d%c", &y, &m, &d, &tail) != 3)
        fail("the stored date \"" + text + "\" is not of the form YYYY-MM-DD");
    return makeDate(y, m, d);
}

Value blankFieldValue(FieldType type) {
    return type.kind == FieldKind::Alpha ? Value(std::string()) : Value::blank();
}

Value toFieldValue(FieldType type, const Value& value) {
    // Blanks are settled before the conversions, so a blank fits every type; in an Alpha field it
    // becomes the empty text.
    if (value.isBlank()) return blankFieldValue(type);
    switch (type.kind) {
        case FieldKind::Alpha: {
            std::string s = value.asString();
            // The width limits characters, not bytes: five accented letters of two bytes each fill
            // ten bytes and still fit an A5 field.
            if (characterCount(s) > static_cast<std::size_t>(type.width))
                fail("\"" + s + "\" is longer than the " + std::to_string(type.width) +
                     " characters of an " + fieldTypeCode(type) + " field");
            return Value(std::move(s));
        }
        case FieldKind::Short:
            return Value(value.asSmallInt());
        case FieldKind::Long:
            return Value(value.asInt());
        case FieldKind::Number:
            return Value(value.asNumber());
        case FieldKind::Date:
            return Value(value.asDate());
        case FieldKind::Logical:
            return Value(value.asLogical());
    }
    return value;
}

}  // namespace quen
