#pragma once
// Event records, passed by reference to every phase so that an error code set by one
// handler refuses the host's default processing.
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "host/core/Forward.h"
#include "host/core/Geometry.h"
#include "host/core/Symbol.h"
#include "host/core/Value.h"

namespace quen {

enum class EventKind {
    Open,
    Close,
    PushButton,
    NewValue,
    MouseEnter,
    MouseExit,
    MouseDown,
    MouseMove,
    MouseUp,
    MouseRightDown,
    MouseRightUp,
    MouseClick,
    MouseDouble,
    MouseRightDouble,
    Timer,
    Depart,
    Action,
    Error,
    KeyPhysical,
    KeyChar,
    CanDepart,
    RemoveFocus,
    CanArrive,
    Arrive,
    SetFocus,
    ChangeValue
};

inline constexpr std::size_t kEventKinds = static_cast<std::size_t>(EventKind::ChangeValue) + 1;

// The name of the event method that handles the kind ("pushButton", "mouseEnter", ...).
std::string_view eventMethodName(EventKind kind);
// The kind whose event method is named so, in any letter case; none for another name.
std::optional<EventKind> eventKindNamed(Symbol name);
// Mouse, action and error events pass on to each container up to the form.
constexpr bool eventBubbles(EventKind kind) {
    switch (kind) {
        case EventKind::MouseDown:
        case EventKind::MouseMove:
        case EventKind::MouseUp:
        case EventKind::MouseRightDown:
        case EventKind::MouseRightUp:
        case EventKind::MouseClick:
        case EventKind::MouseDouble:
        case EventKind::MouseRightDouble:
        case EventKind::Action:
        case EventKind::Error:
            return true;
        default:
            return false;
    }
}

class Event {
  public:
    Event(EventKind kind, std::shared_ptr<Object> target)
        : kind_(kind), target_(target.get()), keep_(std::move(target)) {}
    // Holding nothing: for a target that its form keeps while the event runs. A form's
    // objects live while it is open, and one closed by a handler is retired, not destroyed,
    // until the loop is idle.
    Event(EventKind kind, Object& target) : kind_(kind), target_(&target) {}
    virtual ~Event() = default;

    EventKind kind() const { return kind_; }
    Object& target() const { return *target_; }
    UIObject getTarget() const;
    // The action id of an action event; the kind's number otherwise.
    virtual int id() const { return static_cast<int>(kind_); }
    int errorCode() const { return errorCode_; }
    void setErrorCode(int code) { errorCode_ = code; }
    bool isPreFilter() const { return preFilter_; }
    void setPreFilter(bool p) { preFilter_ = p; }
    // Whether a method ran for it in some phase.
    bool taken() const { return taken_; }
    void setTaken() { taken_ = true; }

  private:
    EventKind kind_;
    Object* target_;
    std::shared_ptr<Object> keep_;
    int errorCode_ = 0;
    bool preFilter_ = false;
    bool taken_ = false;
};

class MouseEvent : public Event {
  public:
    MouseEvent(EventKind kind, std::shared_ptr<Object> target, Point screen, bool leftDown,
               bool rightDown)
        : Event(kind, std::move(target)),
          screen_(screen),
          leftDown_(leftDown),
          rightDown_(rightDown) {}
    Point screenPoint() const { return screen_; }
    bool isLeftDown() const { return leftDown_; }
    bool isRightDown() const { return rightDown_; }

  private:
    Point screen_;
    bool leftDown_;
    bool rightDown_;
};

class ActionEvent : public Event {
  public:
    ActionEvent(std::shared_ptr<Object> target, int actionId)
        : Event(EventKind::Action, std::move(target)), actionId_(actionId) {}
    int id() const override { return actionId_; }

  private:
    int actionId_;
};

// An error event's error code is the error that happened (peKeyViol, ...).
class ErrorEvent : public Event {
  public:
    ErrorEvent(std::shared_ptr<Object> target, int code, std::string reason)
        : Event(EventKind::Error, std::move(target)), reason_(std::move(reason)) {
        setErrorCode(code);
    }
    const std::string& reason() const { return reason_; }

  private:
    std::string reason_;
};

class TimerEvent : public Event {
  public:
    using Event::Event;
};

// canDepart, depart, canArrive and arrive: the focus leaving or reaching the target.
class MoveEvent : public Event {
  public:
    using Event::Event;
};

// keyPhysical names the key pressed ("Enter", "ShiftTab", ...); keyChar carries one
// character typed, a base with its combining marks, as UTF-8.
class KeyEvent : public Event {
  public:
    KeyEvent(EventKind kind, std::shared_ptr<Object> target, std::string key)
        : Event(kind, std::move(target)), key_(std::move(key)) {}
    const std::string& key() const { return key_; }

  private:
    std::string key_;
};

// changeValue: a person's edit is about to become the target's value.
class ValueEvent : public Event {
  public:
    ValueEvent(std::shared_ptr<Object> target, Value newValue)
        : Event(EventKind::ChangeValue, std::move(target)), newValue_(std::move(newValue)) {}
    const Value& newValue() const { return newValue_; }

  private:
    Value newValue_;
};

}  // namespace quen
