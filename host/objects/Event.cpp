/*
 * Translates between event kinds and the names of the methods that handle them. A switch gives the
 * name of a kind; the way back searches a table of symbols built from that same switch, so that
 * each name is spelled in one place.
 */
#include "host/objects/Event.h"

#include <array>

#include "host/objects/Object.h"
#include "host/objects/UIObject.h"

namespace quen {

std::string_view eventMethodName(EventKind kind) {
    switch (kind) {
        case EventKind::Open:
            return "open";
        case EventKind::Close:
            return "close";
        case EventKind::PushButton:
            return "pushButton";
        case EventKind::NewValue:
            return "newValue";
        case EventKind::MouseEnter:
            return "mouseEnter";
        case EventKind::MouseExit:
            return "mouseExit";
        case EventKind::MouseDown:
            return "mouseDown";
        case EventKind::MouseMove:
            return "mouseMove";
        case EventKind::MouseUp:
            return "mouseUp";
        case EventKind::MouseRightDown:
            return "mouseRightDown";
        case EventKind::MouseRightUp:
            return "mouseRightUp";
        case EventKind::MouseClick:
            return "mouseClick";
        case EventKind::MouseDouble:
            return "mouseDouble";
        case EventKind::MouseRightDouble:
            return "mouseRightDouble";
        case EventKind::Timer:
            return "timer";
        case EventKind::Depart:
            return "depart";
        case EventKind::Action:
            return "action";
        case EventKind::Error:
            return "error";
        case EventKind::KeyPhysical:
            return "keyPhysical";
        case EventKind::KeyChar:
            return "keyChar";
        case EventKind::CanDepart:
            return "canDepart";
        case EventKind::RemoveFocus:
            return "removeFocus";
        case EventKind::CanArrive:
            return "canArrive";
        case EventKind::Arrive:
            return "arrive";
        case EventKind::SetFocus:
            return "setFocus";
        case EventKind::ChangeValue:
            return "changeValue";
    }
    // Each enumerator has its case above, so this answers only a value outside them. A kind added
    // without a case would be named "?" in the symbol table too.
    return "?";
}

namespace {

// The event methods' names, interned once.
const std::array<Symbol, kEventKinds>& eventMethodSymbols() {
    static const auto symbols = [] {
        std::array<Symbol, kEventKinds> s;
        // The count comes from ChangeValue, so the table covers the whole enumeration only while
        // that stays its last entry.
        for (std::size_t k = 0; k < kEventKinds; ++k)
            s[k] = Symbol::of(eventMethodName(static_cast<EventKind>(k)));
        return s;
    }();
    // Filled on the first call and shared by later ones.
    return symbols;
}

}  // namespace

std::optional<EventKind> eventKindNamed(Symbol name) {
    const auto& symbols = eventMethodSymbols();
    // The index is the kind's own number: "open" is found at 0 and "pushButton" at 2.
    for (std::size_t k = 0; k < kEventKinds; ++k)
        if (symbols[k] == name) return static_cast<EventKind>(k);
    return std::nullopt;
}

UIObject Event::getTarget() const {
    return UIObject(*target_);
}

}  // namespace quen
