#pragma once
// The run time's dynamic value and its conversions. A failed conversion is a Failure.
#include <chrono>
#include <concepts>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace quen {

using Date = std::chrono::sys_days;

enum class ValueKind : std::uint8_t {
    Unassigned,
    Blank,
    Logical,
    SmallInt,
    LongInt,
    Number,
    Text,
    Date
};

class Value {
  public:
    Value() noexcept { setPlain(ValueKind::Unassigned, std::uint64_t{0}); }
    template <std::same_as<bool> B>
    Value(B b) noexcept {
        setPlain(ValueKind::Logical, b);
    }
    Value(std::int16_t i) noexcept { setPlain(ValueKind::SmallInt, i); }
    Value(std::int32_t i) noexcept { setPlain(ValueKind::LongInt, i); }
    Value(double d) noexcept { setPlain(ValueKind::Number, d); }
    Value(std::string s) noexcept : kind_(ValueKind::Text) {
        new (&text_) std::string(std::move(s));
    }
    Value(std::string_view s) : Value(std::string(s)) {}
    Value(const char* s) : Value(std::string(s)) {}
    Value(Date d) noexcept { setPlain(ValueKind::Date, d.time_since_epoch().count()); }

    Value(const Value& other) : kind_(other.kind_) {
        if (kind_ == ValueKind::Text) [[unlikely]]
            new (&text_) std::string(other.text_);
        else
            copyPlain(other);
    }
    // What was moved from keeps its kind; a text is left empty.
    Value(Value&& other) noexcept : kind_(other.kind_) {
        if (kind_ == ValueKind::Text) [[unlikely]]
            new (&text_) std::string(std::move(other.text_));
        else
            copyPlain(other);
    }
    Value& operator=(const Value& other) {
        if (other.kind_ == ValueKind::Text) [[unlikely]]
            assignText(other.text_);
        else
            assignPlain(other);
        return *this;
    }
    Value& operator=(Value&& other) noexcept {
        if (other.kind_ == ValueKind::Text) [[unlikely]]
            assignText(std::move(other.text_));
        else
            assignPlain(other);
        return *this;
    }
    ~Value() {
        if (kind_ == ValueKind::Text) [[unlikely]]
            text_.~basic_string();
    }

    static Value blank() {
        Value v;
        v.kind_ = ValueKind::Blank;
        return v;
    }

    ValueKind kind() const { return kind_; }
    bool isAssigned() const { return kind() != ValueKind::Unassigned; }
    // Unassigned, blank, and the empty text are blank.
    bool isBlank() const;

    bool asLogical() const;
    // The host's Int.
    std::int32_t asInt() const {
        if (kind_ == ValueKind::LongInt) [[likely]]
            return plainAs<std::int32_t>();
        return convertedInt();
    }
    std::int16_t asSmallInt() const;  // the host's SmallInt
    double asNumber() const;          // the host's Number
    std::string asString() const;     // the host's String
    Date asDate() const;              // the host's Date

    // Equality as the forms compare values: by text, except numbers by number.
    friend bool operator==(const Value& a, const Value& b);

  private:
    // Every kind but text: the value's bytes in one word, the rest zero, so that every byte of
    // the storage is set whatever the kind. The word is written and read whole, so that a copy
    // reads it as it was stored, and the kinds are read out of it by their bytes.
    struct Plain {
        std::uint64_t bits;
        std::uint64_t unused[3];
    };
    static_assert(sizeof(Plain) == sizeof(std::string));

    template <class T>
    void setPlain(ValueKind kind, T v) {
        static_assert(sizeof(T) <= sizeof(std::uint64_t) && std::is_trivially_copyable_v<T>);
        std::uint64_t bits = 0;
        std::memcpy(&bits, &v, sizeof v);
        kind_ = kind;
        plain_.bits = bits;
        plain_.unused[0] = plain_.unused[1] = plain_.unused[2] = 0;
    }
    template <class T>
    T plainAs() const {
        T v;
        std::memcpy(&v, &plain_.bits, sizeof v);
        return v;
    }
    void copyPlain(const Value& other) {
        plain_.bits = other.plain_.bits;
        plain_.unused[0] = plain_.unused[1] = plain_.unused[2] = 0;
    }
    void assignPlain(const Value& other) {
        if (kind_ == ValueKind::Text) [[unlikely]]
            text_.~basic_string();
        kind_ = other.kind_;
        copyPlain(other);
    }
    template <class S>
    void assignText(S&& text) {
        if (kind_ == ValueKind::Text) {
            text_ = std::forward<S>(text);
            return;
        }
        // Made aside first: a copy that fails to allocate leaves this value as it was.
        std::string made(std::forward<S>(text));
        new (&text_) std::string(std::move(made));
        kind_ = ValueKind::Text;
    }
    std::int32_t convertedInt() const;
    Date date() const { return Date(Date::duration(plainAs<Date::rep>())); }

    ValueKind kind_;
    union {
        Plain plain_;
        std::string text_;
    };
};

const char* kindName(ValueKind kind);

}  // namespace quen
