#pragma once
// Where the values of a JSON text stand, as line and column, so that a finding about a
// design can point into its file. Read with the JSON library's event parser; each
// container, each key and each element of an array is placed by the character offset the
// parser had reached.
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace quen {

struct TextPosition {
    int line = 1;    // from 1
    int column = 1;  // from 1, in characters
};

class DesignPositions {
  public:
    explicit DesignPositions(const std::string& text);

    // The value at a JSON pointer ("/page/children/0/name" is the key "name" of that
    // object); the nearest enclosing value that was placed when it was not.
    TextPosition at(std::string pointer) const;
    // Where the text stops being JSON, or first nests arrays and objects deeper than
    // kMaxJsonDepth, when it does.
    const std::optional<TextPosition>& error() const { return error_; }

  private:
    friend class PositionRecorder;
    TextPosition position(std::size_t offset) const;

    std::string text_;
    std::vector<std::size_t> lineStarts_;
    std::map<std::string, std::size_t> offsets_;
    std::optional<TextPosition> error_;
};

}  // namespace quen
