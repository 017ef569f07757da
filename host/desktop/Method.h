#pragma once
// Custom and event methods: C++ callables bound to an object under a name. One look-up and
// one runner serve the three kinds of call (on a receiver, on Container, without receiver)
// and every phase of an event.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "host/core/Forward.h"
#include "host/core/Value.h"
#include "host/objects/Args.h"
#include "host/objects/MethodFn.h"
#include "host/objects/MethodRun.h"
#include "host/objects/ObjectHost.h"
#include "host/objects/UIObject.h"

namespace quen {

const char* callKindName(CallKind kind);

class Call {
  public:
    Call(Desktop& desktop, Object& holder, ArgSpan args)
        : desktop_(desktop), holder_(holder), args_(args) {}

    Object& self() const { return holder_; }
    Desktop& desktop() const { return desktop_; }
    OpenForm& form() const;  // the form (or library) whose object holds the method
    template <class T>
    T& state() const;

    std::size_t argCount() const { return args_.size(); }
    // The argument's value, as passed or as the passed variable holds it, for the call.
    const Value& value(std::size_t i) const;
    Value& valueRef(std::size_t i) const;
    template <class E = Event>
    E& event(std::size_t i) const;
    UIObject object(std::size_t i) const;
    UIObject& objectRef(std::size_t i) const;
    Form& formRef(std::size_t i) const;
    StringArray& arrayRef(std::size_t i) const;
    TCursor& cursorRef(std::size_t i) const;

    // A call on Container: the look-up starts at the holder's container.
    Value parent(MethodName name, Args args) const;
    // A call without receiver: the look-up starts at the holder.
    Value direct(MethodName name, Args args) const;

  private:
    Event& anyEvent(std::size_t i) const {
        if (i < args_.size())
            if (auto* p = std::get_if<Event*>(&args_[i])) [[likely]]
                return **p;
        badArgument(i, "an event");
    }
    [[noreturn, gnu::cold]] void badArgument(std::size_t i, const char* wanted) const;
    Desktop& desktop_;
    Object& holder_;
    ArgSpan args_;
};

// A method a look-up found: the object that holds it, and the method as the holder holds it.
struct FoundMethod {
    Object* holder = nullptr;
    const MethodFn* fn = nullptr;
};

// name on start itself, or, when climbing, on the first of start and its containers that
// holds it; no holder when none does.
FoundMethod findMethod(Object& start, const MethodName& name, bool climb);
// Runs a found method on its holder, one call deeper.
inline Value runMethod(Desktop& desktop, const FoundMethod& method, ArgSpan args) {
    MethodRun run;
    Call call(desktop, *method.holder, args);
    return (*method.fn)(call);
}

// Looks name up on start, then on each container up to the form; runs the holder's method.
// Fails when nothing holds it.
Value invokeMethod(Desktop& desktop, Object& start, const MethodName& name, ArgSpan args,
                   CallKind kind);
// Runs what a look-up of name from start found as a call of that kind, traced when the desktop
// traces; fails when nothing holds it.
Value runFound(Desktop& desktop, Object& start, const MethodName& name, ArgSpan args, CallKind kind,
               const FoundMethod& found);

}  // namespace quen

#include "host/desktop/OpenForm.h"

namespace quen {

template <class T>
T& Call::state() const {
    return form().state<T>();
}

template <class E>
E& Call::event(std::size_t i) const {
    Event& e = anyEvent(i);
    if (auto* typed = dynamic_cast<E*>(&e)) return *typed;
    badArgument(i, "an event of another type");
}

}  // namespace quen
