#pragma once
// The run time's dynamic value and its conversions. A failed conversion is a Failure.
#include <chrono>
#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace quen {

using Date = std::chrono::sys_days;

enum class ValueKind { Unassigned, Blank, Logical, SmallInt, LongInt, Number, Text, Date };

class Value {
  public:
    Value() = default;
    template <std::same_as<bool> B>
    Value(B b) : data_(b) {}
    Value(std::int16_t i) : data_(i) {}
    Value(std::int32_t i) : data_(i) {}
    Value(double d) : data_(d) {}
    Value(std::string s) : data_(std::move(s)) {}
    Value(std::string_view s) : data_(std::string(s)) {}
    Value(const char* s) : data_(std::string(s)) {}
    Value(Date d) : data_(d) {}

    static Value blank() {
        Value v;
        v.data_ = BlankTag{};
        return v;
    }

    ValueKind kind() const { return static_cast<ValueKind>(data_.index()); }
    bool isAssigned() const { return kind() != ValueKind::Unassigned; }
    // Unassigned, blank, and the empty text are blank.
    bool isBlank() const;

    bool asLogical() const;
    // The host's Int.
    std::int32_t asInt() const {
        if (auto* i = std::get_if<std::int32_t>(&data_)) return *i;
        return convertedInt();
    }
    std::int16_t asSmallInt() const;  // the host's SmallInt
    double asNumber() const;          // the host's Number
    std::string asString() const;     // the host's String
    Date asDate() const;              // the host's Date

    // Equality as the forms compare values: by text, except numbers by number.
    friend bool operator==(const Value& a, const Value& b);

  private:
    std::int32_t convertedInt() const;
    struct Unset {};
    struct BlankTag {};
    std::variant<Unset, BlankTag, bool, std::int16_t, std::int32_t, double, std::string, Date>
        data_;
};

const char* kindName(ValueKind kind);

}  // namespace quen
