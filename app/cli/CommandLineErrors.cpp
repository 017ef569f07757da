#include "app/cli/CommandLineErrors.h"

#include <cctype>
#include <string_view>

namespace quen {

namespace {

// The parser's sentences begin in capitals, also after the "--option: " it puts first.
std::string lowerSentenceStarts(std::string text) {
    auto lower = [&](std::size_t at) {
        if (at < text.size() && std::isupper(static_cast<unsigned char>(text[at])) &&
            (at + 1 == text.size() || !std::isupper(static_cast<unsigned char>(text[at + 1]))))
            text[at] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[at])));
    };
    lower(0);
    if (auto colon = text.find(": "); colon != std::string::npos) lower(colon + 2);
    return text;
}

// What follows the parser's own words, when the message begins with them.
bool strip(std::string& text, std::string_view words) {
    if (!text.starts_with(words)) return false;
    text.erase(0, words.size());
    return true;
}

}  // namespace

std::string commandLineMessage(const CLI::ParseError& error) {
    std::string text = error.what();
    if (strip(text, "The following argument was not expected: "))
        return "unexpected argument " + text;
    if (strip(text, "The following arguments were not expected: ")) {
        // The parser lists them last first.
        std::string inOrder;
        for (std::size_t end = text.size(); end != std::string::npos && end > 0;) {
            const std::size_t space = text.rfind(' ', end - 1);
            const std::size_t begin = space == std::string::npos ? 0 : space + 1;
            inOrder += (inOrder.empty() ? "" : " ") + text.substr(begin, end - begin);
            end = space;
        }
        return "unexpected arguments " + inOrder;
    }
    if (text == "A subcommand is required") return "a command is required";
    // "--port: 1 required N missing": an option given without its value.
    if (auto colon = text.find(": "); colon != std::string::npos && text.ends_with(" missing") &&
                                      text.find(" required ", colon) != std::string::npos)
        return text.substr(0, colon) + " needs a value";
    return lowerSentenceStarts(text);
}

}  // namespace quen
