#include "app/check/DesignPositions.h"

#include <iterator>
#include <nlohmann/json.hpp>
#include <string_view>

#include "host/core/Limits.h"

namespace quen {

namespace {

// Walks the text for the parser, counting the characters it has taken.
class CountingIterator {
  public:
    using iterator_category = std::input_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;

    CountingIterator(const char* at, std::size_t* taken) : at_(at), taken_(taken) {}
    reference operator*() const { return *at_; }
    CountingIterator& operator++() {
        ++at_;
        ++*taken_;
        return *this;
    }
    CountingIterator operator++(int) {
        CountingIterator before = *this;
        ++*this;
        return before;
    }
    bool operator==(const CountingIterator& other) const { return at_ == other.at_; }

  private:
    const char* at_;
    std::size_t* taken_;
};

std::string pointerKey(const std::string& key) {
    std::string out;
    for (char c : key) out += c == '~' ? "~0" : c == '/' ? "~1" : std::string(1, c);
    return out;
}

}  // namespace

// The parser's events, each placed by the count of characters taken when it came: just past
// an opening brace or bracket, just past the closing quote of a key.
class PositionRecorder : public nlohmann::json_sax<nlohmann::json> {
  public:
    PositionRecorder(DesignPositions& out, const std::size_t& taken) : out_(out), taken_(taken) {}

    bool null() override { return scalar(); }
    bool boolean(bool) override { return scalar(); }
    bool number_integer(number_integer_t) override { return scalar(); }
    bool number_unsigned(number_unsigned_t) override { return scalar(); }
    bool number_float(number_float_t, const string_t&) override { return scalar(); }
    bool string(string_t&) override { return scalar(); }
    bool binary(binary_t&) override { return scalar(); }
    bool start_object(std::size_t) override { return open(false); }
    bool start_array(std::size_t) override { return open(true); }
    bool end_object() override { return close(); }
    bool end_array() override { return close(); }
    bool key(string_t& name) override {
        Frame& f = frames_.back();
        f.key = pointerKey(name);
        out_.offsets_[f.pointer + "/" + f.key] = openingQuote(taken_ >= 2 ? taken_ - 2 : 0);
        return true;
    }
    // position counts the characters read, the end of the text among them.
    bool parse_error(std::size_t position, const std::string&,
                     const nlohmann::detail::exception&) override {
        out_.error_ = out_.position(position > 0 ? position - 1 : 0);
        return false;
    }

  private:
    struct Frame {
        std::string pointer;
        bool array;
        std::size_t index = 0;
        std::string key;
    };

    std::string child() const {
        if (frames_.empty()) return "";
        const Frame& f = frames_.back();
        return f.pointer + "/" + (f.array ? std::to_string(f.index) : f.key);
    }
    bool element() {
        if (!frames_.empty() && frames_.back().array) ++frames_.back().index;
        return true;
    }
    // An element of an array that is no container is placed at its first character: back
    // from the last one taken, past the one character a number's end is told by.
    bool scalar() {
        if (!frames_.empty() && frames_.back().array) {
            const std::string& text = out_.text_;
            std::size_t at = taken_ > 0 ? taken_ - 1 : 0;
            while (at > 0 && std::string_view(" \t\r\n,]").find(text[at]) != std::string_view::npos)
                --at;
            if (text[at] == '"') {
                at = openingQuote(at > 0 ? at - 1 : 0);
            } else {
                while (at > 0 &&
                       std::string_view(" \t\r\n,[").find(text[at - 1]) == std::string_view::npos)
                    --at;
            }
            out_.offsets_[child()] = at;
        }
        return element();
    }
    // Back from a string's last character to its opening quote, the first that no backslash
    // escapes.
    std::size_t openingQuote(std::size_t at) const {
        const std::string& text = out_.text_;
        while (at > 0) {
            if (text[at] == '"') {
                std::size_t slashes = 0;
                while (at > slashes && text[at - 1 - slashes] == '\\') ++slashes;
                if (slashes % 2 == 0) break;
            }
            --at;
        }
        return at;
    }
    // Past the nesting limit the text is refused at the bracket that goes too deep, before
    // anything is recorded for it: each pointer holds all of those above it.
    bool open(bool array) {
        const std::size_t bracket = taken_ > 0 ? taken_ - 1 : 0;
        if (frames_.size() >= static_cast<std::size_t>(kMaxJsonDepth)) {
            out_.error_ = out_.position(bracket);
            return false;
        }
        std::string pointer = child();
        // An element of an array is placed by its own bracket; a member by its key.
        if (frames_.empty() || frames_.back().array) out_.offsets_[pointer] = bracket;
        frames_.push_back({pointer, array, 0, {}});
        return true;
    }
    bool close() {
        frames_.pop_back();
        return element();
    }

    DesignPositions& out_;
    const std::size_t& taken_;
    std::vector<Frame> frames_;
};

DesignPositions::DesignPositions(const std::string& text) : text_(text) {
    lineStarts_.push_back(0);
    for (std::size_t i = 0; i < text.size(); ++i)
        if (text[i] == '\n') lineStarts_.push_back(i + 1);
    std::size_t taken = 0;
    PositionRecorder recorder(*this, taken);
    nlohmann::json::sax_parse(CountingIterator(text.data(), &taken),
                              CountingIterator(text.data() + text.size(), &taken), &recorder);
}

TextPosition DesignPositions::at(std::string pointer) const {
    for (;;) {
        if (auto it = offsets_.find(pointer); it != offsets_.end()) return position(it->second);
        if (pointer.empty()) return {};
        pointer.erase(pointer.rfind('/'));
    }
}

TextPosition DesignPositions::position(std::size_t offset) const {
    auto line = std::upper_bound(lineStarts_.begin(), lineStarts_.end(), offset) - 1;
    int column = 1;
    // Characters, not bytes: a continuation byte of UTF-8 starts none.
    for (std::size_t i = *line; i < offset && i < text_.size(); ++i)
        if ((static_cast<unsigned char>(text_[i]) & 0xC0) != 0x80) ++column;
    return {static_cast<int>(line - lineStarts_.begin()) + 1, column};
}

}  // namespace quen
