/*
 * Turns the body of one page message into one Input, or throws WebInputError. parseWebInput reads
 * "kind" first, and the branch for that kind fetches its members through the small helpers, which
 * check presence, type and range before a value is converted; members a branch does not ask for
 * are ignored. Nothing is kept between calls, and strings are copied, so the Input does not refer
 * to the body.
 */
#include "app/sessions/WebProtocol.h"

#include <cctype>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "host/core/Limits.h"

namespace quen {

namespace {

using nlohmann::json;

// Far beyond any screen, and safely inside int.
constexpr double kMaxTwips = 10'000'000;
constexpr std::size_t kMaxKeyName = 32;
// Far more than any list shows at once; the list keeps itself in range anyway.
constexpr int kMaxWheelRows = 10'000;

// Being noreturn, it lets callers go on as if the check had passed, and lets functions such as
// buttonKind end without a return.
[[noreturn]] void reject(const std::string& message) {
    throw WebInputError(message);
}

// The reference points into message, so it holds only as long as message lives unchanged.
const json& member(const json& message, const char* name) {
    auto it = message.find(name);
    if (it == message.end()) reject(std::string("the message has no \"") + name + "\"");
    return *it;
}

// An empty string passes; callers that cannot take one check for it themselves.
std::string text(const json& message, const char* name) {
    const json& v = member(message, name);
    if (!v.is_string()) reject(std::string("\"") + name + "\" must be a string");
    return v.get<std::string>();
}

int twips(const json& message, const char* name) {
    const json& v = member(message, name);
    if (!v.is_number()) reject(std::string("\"") + name + "\" must be a number of twips");
    double d = v.get<double>();
    // The range is checked before rounding, so the result fits an int. Fractions are accepted,
    // halves rounding away from zero: 12.5 gives 13 and -12.5 gives -13.
    if (!std::isfinite(d) || std::fabs(d) > kMaxTwips)
        reject(std::string("\"") + name + "\" lies outside any screen");
    return static_cast<int>(std::lround(d));
}

// The point of a press, when the message gives one.
std::optional<Point> pressPoint(const json& message) {
    // Presence alone counts: an "x" of null without a "y" is half a point, and with a "y" it fails
    // in twips.
    bool hasX = message.contains("x"), hasY = message.contains("y");
    if (!hasX && !hasY) return std::nullopt;
    if (hasX != hasY) reject("a point needs both \"x\" and \"y\"");
    return Point{twips(message, "x"), twips(message, "y")};
}

// The character boundary under the pointer in a field's text, when the message gives one.
std::optional<std::int64_t> character(const json& message) {
    auto it = message.find("at");
    if (it == message.end()) return std::nullopt;
    // Compared as a double, so that a number too large for int64 is refused before it is
    // converted. 3.0 is refused too, since it parses as a float; kMaxFieldText itself passes.
    if (!it->is_number_integer() || it->get<double>() < 0 ||
        it->get<double>() > static_cast<double>(kMaxFieldText))
        reject("\"at\" must be a character of a field's text, from 0 to " +
               std::to_string(kMaxFieldText));
    return it->get<std::int64_t>();
}

Input press(const json& message, InputKind kind) {
    Input in{kind, pressPoint(message), {}, 0, 0, character(message)};
    // Accepted on every kind of press, not just a left down; when absent, extend keeps its
    // default.
    if (auto it = message.find("shift"); it != message.end()) {
        if (!it->is_boolean()) reject("\"shift\" must be true or false");
        in.extend = it->get<bool>();
    }
    return in;
}

InputKind buttonKind(const json& message, InputKind left, InputKind right) {
    std::string button = text(message, "button");
    if (button == "left") return left;
    if (button == "right") return right;
    reject("\"button\" is \"left\" or \"right\", not \"" + button + "\"");
}

std::string keyName(const json& message) {
    std::string key = text(message, "key");
    bool plain = !key.empty() && key.size() <= kMaxKeyName;
    // The cast matters: isalnum is undefined for a negative char, which a byte of non-ASCII text
    // can be. "F10" passes, "Page Up" fails on its space.
    for (char c : key)
        if (!std::isalnum(static_cast<unsigned char>(c))) plain = false;
    if (!plain) reject("\"key\" must name a key in letters and digits, such as \"Enter\"");
    return key;
}

Input textInput(InputKind kind, std::string value) {
    return {kind, {}, std::move(value), 0};
}

}  // namespace

Input parseWebInput(std::string_view body) {
    // With false as the last argument, bad JSON yields a discarded value instead of the library's
    // own exception, so it too ends as a WebInputError.
    json message = json::parse(body, nullptr, false);
    if (message.is_discarded()) reject("the message is not JSON");
    if (!message.is_object()) reject("the message must be a JSON object");
    std::string kind = text(message, "kind");
    // A move must have both coordinates, whereas a press may have none.
    if (kind == "move")
        return {InputKind::Move,   Point{twips(message, "x"), twips(message, "y")}, {}, 0, 0,
                character(message)};
    if (kind == "down")
        return press(message, buttonKind(message, InputKind::LeftDown, InputKind::RightDown));
    if (kind == "up")
        return press(message, buttonKind(message, InputKind::LeftUp, InputKind::RightUp));
    if (kind == "dblclick")
        return press(message,
                     message.contains("button")
                         ? buttonKind(message, InputKind::DoubleClick, InputKind::RightDoubleClick)
                         : InputKind::DoubleClick);
    if (kind == "key") return textInput(InputKind::Key, keyName(message));
    if (kind == "type") {
        std::string typed = text(message, "text");
        if (typed.empty()) reject("\"text\" of a type message must not be empty");
        return textInput(InputKind::Type, std::move(typed));
    }
    if (kind == "answer") return textInput(InputKind::Answer, text(message, "caption"));
    if (kind == "edit") return textInput(InputKind::Edit, text(message, "text"));
    if (kind == "merge") {
        // The answer travels in in.text, so the "text" of an edit goes to in.value, where it may
        // be empty. A "field" sent with post or cancel is not read.
        Input in = textInput(InputKind::Merge, text(message, "answer"));
        if (in.text == "keep" || in.text == "take" || in.text == "edit") {
            in.field = text(message, "field");
            if (in.text == "edit") in.value = text(message, "text");
        } else if (in.text != "post" && in.text != "cancel") {
            reject("\"answer\" of a merge is keep, take, edit, post or cancel");
        }
        return in;
    }
    if (kind == "pick") return textInput(InputKind::Pick, text(message, "item"));
    if (kind == "close") return textInput(InputKind::Close, text(message, "title"));
    if (kind == "reopen") return textInput(InputKind::Reopen, text(message, "title"));
    if (kind == "place")
        return {InputKind::Place, Point{twips(message, "x"), twips(message, "y")},
                text(message, "title"), 0};
    if (kind == "open") {
        std::string module = text(message, "module");
        if (module.empty()) reject("\"module\" of an open message must not be empty");
        return textInput(InputKind::Open, std::move(module));
    }
    if (kind == "dismiss") return textInput(InputKind::Dismiss, {});
    if (kind == "highlight") {
        const json& v = member(message, "item");
        // Compared as a double, so 2147483648 is refused before the cast to int, which could not
        // hold it.
        if (!v.is_number_integer() || v.get<double>() < 1 ||
            v.get<double>() > std::numeric_limits<int>::max())
            reject("\"item\" must be the 1-based place of an item of the menu");
        return {InputKind::Highlight, {}, {}, 0, static_cast<int>(v.get<double>())};
    }
    if (kind == "wheel") {
        const json& v = member(message, "rows");
        if (!v.is_number_integer() || std::fabs(v.get<double>()) > kMaxWheelRows)
            reject("\"rows\" must be a whole number of rows, at most " +
                   std::to_string(kMaxWheelRows) + " either way");
        Point at{twips(message, "x"), twips(message, "y")};
        return {InputKind::Wheel, at, {}, 0, static_cast<int>(v.get<double>())};
    }
    if (kind == "resize") {
        int w = twips(message, "w"), h = twips(message, "h");
        // Checked after twips has rounded: a width of 0.4 is 0 by now and is refused.
        if (w <= 0 || h <= 0) reject("a window needs a width and height above 0");
        return {InputKind::Resize, Point{w, h}, {}, 0};
    }
    reject("there is no input of kind \"" + kind + "\"");
}

}  // namespace quen
