#pragma once
// What a person (or a script) does: the desktop handles one Input at a time.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "host/core/Forward.h"
#include "host/core/Geometry.h"

namespace quen {

// A button or the wheel with a point is the pointer going there first, then the button or
// the wheel: one input, so the desktop draws once for both.
enum class InputKind {
    Move,  // pointer to point (screen twips)
    LeftDown,
    LeftUp,
    RightDown,
    RightUp,
    DoubleClick,       // left double click
    RightDoubleClick,  // the second press and release of a right double click
    Key,               // text: key name ("Enter", "Tab", "Down", "F9", "Delete", ...)
    Type,              // text: typed into the focused field
    Answer,            // text: caption of a button of the open dialog
    Edit,              // text: the edited text of the open View dialog, which it closes with OK
    Pick,              // text: an item of the open menu
    Dismiss,           // closes the open menu without a choice
    Highlight,         // rows: the 1-based place of the open menu's item the pointer is over;
                       // nothing when no menu is open or it has no such item
    Advance,           // ms: time passes (manual clock)
    Resize,            // point: width and height of the application window
    Close,             // text: title of the open form whose window the person closes
    Wheel,             // rows: scrolls the list under the pointer, down when positive
    Open,              // text: a form module to open; one that fails says why on the status line
    Place,             // text: title of the open form whose window moves; point: its new top left
    Reopen,            // text: title of the open form to reopen with its design as it is now
    Merge,  // text: keep, take or edit (field: a field of the open merge; value: the edit),
            // post or cancel
};

struct Input {
    InputKind kind = InputKind::Move;
    std::optional<Point> point;
    std::string text;
    std::int64_t ms = 0;
    int rows = 0;
    // A left press, release, double click or move over a field's text: the character
    // boundary under the pointer, as the page measured it in the text it draws.
    std::optional<std::int64_t> character = std::nullopt;
    // A left press there with Shift held: it extends the selection rather than placing the caret.
    bool extend = false;
    // An answer to a merge: the field it is for, and an edit's text.
    std::string field = {};
    std::string value = {};
};

// The source of input for the loop. next() may block (the web queue) or run script lines;
// it returns nothing when no input will come, and the loop then reports what it awaited.
// timeoutMs: how long the caller may block before a timer falls due (-1: no limit).
class InputSource {
  public:
    virtual ~InputSource() = default;
    virtual std::optional<Input> next(Desktop& desktop, std::string_view awaiting,
                                      std::int64_t timeoutMs) = 0;
    // True when next() came back for a timeout rather than for lack of input.
    virtual bool timedOut() const { return false; }
};

}  // namespace quen
