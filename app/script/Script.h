#pragma once
// Scenario scripts: one command a line, '#' for comments. The script is the desktop's
// input source, so while a handler waits in a nested loop the next lines run against
// that state ("expect dialog ..." then "answer Yes" in the middle of a push).
#include <deque>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/desktop/Desktop.h"
#include "host/desktop/Input.h"

namespace quen {

// Where a script went wrong: a Failure of one of its lines (a failed check, an unknown verb
// or object, a bad word) wrapped with the script's name and the line's number, or a script
// that ends while the host waits. It is no Failure, so that no try block of a form's method
// that the script runs inside can swallow it.
class ScriptError : public std::runtime_error {
  public:
    ScriptError(std::string script, int line, const std::string& message)
        : std::runtime_error(script + ":" + std::to_string(line) + ": " + message), line_(line) {}
    int line() const { return line_; }

  private:
    int line_;
};

class Script : public InputSource {
  public:
    // name appears in error messages ("tour.quen").
    Script(std::string text, std::string name);

    // Plays the whole script on desktop; throws ScriptError.
    void play(Desktop& desktop);

    std::optional<Input> next(Desktop& desktop, std::string_view awaiting,
                              std::int64_t timeoutMs) override;

  private:
    struct Line {
        int number;
        std::vector<std::string> words;
    };
    [[noreturn]] void error(const std::string& message) const;
    // Runs one line: checks at once, inputs into pending_.
    void runLine(Desktop& desktop, const Line& line);
    void check(Desktop& desktop, const std::vector<std::string>& w);
    // merge keep|take FIELD, merge edit FIELD "TEXT", merge post|cancel: answers to the open
    // merge dialog.
    void mergeLine(Desktop& desktop, const std::vector<std::string>& w);
    Object& object(Desktop& desktop, const std::string& path) const;
    Point centre(const Object& o) const;
    void pickFromShownList(Desktop& desktop, const std::string& item);
    void expectWords(const std::vector<std::string>& w, std::size_t n, const char* usage) const;

    std::string name_;
    std::vector<Line> lines_;
    std::size_t next_ = 0;
    int current_ = 0;
    std::deque<Input> pending_;
};

// Splits a script line into words; "quoted text" is one word, \" and \\ escape. Fails on an
// unclosed quote.
std::vector<std::string> splitWords(const std::string& line);

}  // namespace quen
