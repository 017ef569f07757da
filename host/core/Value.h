#pragma once
// The run time's dynamic value and its conversions. A failed conversion is a Failure.
#include <chrono>
#include <concepts>
#include <cstdint>
#include <new>
#include <string>
#include <string_view>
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
    Value() noexcept { setPlain(ValueKind::Unassigned); }
    template <std::same_as<bool> B>
    Value(B b) noexcept {
        setPlain(ValueKind::Logical);
        plain_.logical = b;
    }
    Value(std::int16_t i) noexcept {
        setPlain(ValueKind::SmallInt);
        plain_.small = i;
    }
    Value(std::int32_t i) noexcept {
        setPlain(ValueKind::LongInt);
        plain_.whole = i;
    }
    Value(double d) noexcept {
        setPlain(ValueKind::Number);
        plain_.number = d;
    }
    Value(std::string s) noexcept : kind_(ValueKind::Text) {
        new (&text_) std::string(std::move(s));
    }
    Value(std::string_view s) : Value(std::string(s)) {}
    Value(const char* s) : Value(std::string(s)) {}
    Value(Date d) noexcept {
        setPlain(ValueKind::Date);
        plain_.days = d.time_since_epoch().count();
    }

    Value(const Value& other) : kind_(other.kind_) {
        if (kind_ == ValueKind::Text) [[unlikely]]
            new (&text_) std::string(other.text_);
        else
            plain_ = other.plain_;
    }
    // What was moved from keeps its kind; a text is left empty.
    Value(Value&& other) noexcept : kind_(other.kind_) {
        if (kind_ == ValueKind::Text) [[unlikely]]
            new (&text_) std::string(std::move(other.text_));
        else
            plain_ = other.plain_;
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
            return plain_.whole;
        return convertedInt();
    }
    std::int16_t asSmallInt() const;  // the host's SmallInt
    double asNumber() const;          // the host's Number
    std::string asString() const;     // the host's String
    Date asDate() const;              // the host's Date

    // Equality as the forms compare values: by text, except numbers by number.
    friend bool operator==(const Value& a, const Value& b);

  private:
    // Every kind but text, as wide as a text, so that every byte of the storage is set
    // whatever the kind, and copying it is one plain block with no branch on the kind.
    struct Plain {
        union {
            bool logical;
            std::int16_t small;
            std::int32_t whole;
            double number;
            Date::rep days;  // since the epoch
        };
        std::uint64_t unused[3];
    };
    static_assert(sizeof(Plain) == sizeof(std::string));

    void setPlain(ValueKind kind) {
        kind_ = kind;
        plain_ = Plain{};
    }
    void assignPlain(const Value& other) {
        if (kind_ == ValueKind::Text) [[unlikely]]
            text_.~basic_string();
        kind_ = other.kind_;
        plain_ = other.plain_;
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
    Date date() const { return Date(Date::duration(plain_.days)); }

    ValueKind kind_;
    union {
        Plain plain_;
        std::string text_;
    };
};

const char* kindName(ValueKind kind);

}  // namespace quen
