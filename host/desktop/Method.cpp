/*
 * Finds the object that holds a named method, runs the method there and gives it typed access to
 * its arguments. invokeMethod looks the name up and hands the result to runFound, which traces it
 * if asked, fails on a miss and otherwise runs it; Call::parent and Call::direct take the same
 * path. The kinds of call differ in the object the look-up starts from, and the kind passed along
 * only words the trace.
 */
#include "host/desktop/Method.h"

#include "host/core/Failure.h"
#include "host/desktop/Desktop.h"
#include "host/desktop/OpenForm.h"
#include "host/objects/Event.h"
#include "host/objects/Object.h"

namespace quen {

const char* callKindName(CallKind kind) {
    switch (kind) {
        case CallKind::OnReceiver:
            return "on receiver";
        case CallKind::OnContainer:
            return "on Container";
        case CallKind::WithoutReceiver:
            return "without receiver";
        case CallKind::Event:
            return "event";
    }
    return "?";
}

FoundMethod findMethod(Object& start, const MethodName& name, bool climb) {
    // Without climbing, the holder is start even when it lacks the method, so a miss must be read
    // from fn and not from holder.
    if (!climb) return {&start, start.ownMethod(name.symbol)};
    Object::Resolved found = start.resolve(name.symbol);
    return {found.holder, found.fn};
}

namespace {

// Kept out of the call's own code, which then sets up no frame for building their texts.
[[gnu::noinline, gnu::cold]] void traceCall(Desktop& desktop, const Object& start,
                                            const MethodName& name, CallKind kind,
                                            const FoundMethod& found) {
    // The holder's path is read only when a method was found, as a miss may come without a holder.
    desktop.traceLine(
        std::string(name.spelling) + " " + callKindName(kind) + " from " + start.path() +
        (found.fn ? " found on " + found.holder->path() : std::string(": nothing holds it")));
}

[[noreturn, gnu::noinline, gnu::cold]] void nothingHolds(const Object& start,
                                                         const MethodName& name) {
    fail("nothing holds the method " + std::string(name.spelling) + " for " + start.path());
}

}  // namespace

Value runFound(Desktop& desktop, Object& start, const MethodName& name, ArgSpan args, CallKind kind,
               const FoundMethod& found) {
    // Traced before the miss is raised, so a call that nothing answers still leaves its line.
    if (desktop.tracing()) traceCall(desktop, start, name, kind, found);
    if (!found.fn) nothingHolds(start, name);
    return runMethod(desktop, found, args);
}

Value invokeMethod(Desktop& desktop, Object& start, const MethodName& name, ArgSpan args,
                   CallKind kind) {
    return runFound(desktop, start, name, args, kind, findMethod(start, name, true));
}

Value Desktop::callMethod(Object& start, const MethodName& name, ArgSpan args, CallKind kind) {
    return invokeMethod(*this, start, name, args, kind);
}

// Goes by the object that holds the method, not the one the look-up started from.
OpenForm& Call::form() const {
    OpenForm* f = formOf(holder_);
    if (!f) fail("the method's object " + holder_.path() + " is on no open form");
    return *f;
}

// Counts from 1 for the reader: value(0) on an empty list says argument 1 "is missing: wanted a
// value", while an argument of the wrong type "is not a value".
void Call::badArgument(std::size_t i, const char* wanted) const {
    fail("argument " + std::to_string(i + 1) + " of a method of " + holder_.path() +
         (i < args_.size() ? " is not " : " is missing: wanted ") + wanted);
}

const Value& Call::value(std::size_t i) const {
    if (i >= args_.size()) badArgument(i, "a value");
    if (auto* v = std::get_if<Value>(&args_[i])) return *v;
    // A passed variable is read through its pointer, so the method sees what it holds now, not
    // what it held at the call.
    if (auto* p = std::get_if<Value*>(&args_[i])) return **p;
    badArgument(i, "a value");
}

// For a passed variable this is the caller's own, so a write reaches the caller. For a plain value
// it is the one inside the argument list, and a write stays there.
Value& Call::valueRef(std::size_t i) const {
    if (i >= args_.size()) badArgument(i, "a variable");
    if (auto* p = std::get_if<Value*>(&args_[i])) return **p;
    if (auto* v = std::get_if<Value>(&args_[i])) return *v;
    badArgument(i, "a variable");
}

// Returns a copy, which is why a pointer to a const object will do here while objectRef refuses
// one.
UIObject Call::object(std::size_t i) const {
    if (i >= args_.size()) badArgument(i, "an object");
    if (auto* o = std::get_if<UIObject>(&args_[i])) return *o;
    if (auto* p = std::get_if<UIObject*>(&args_[i])) return **p;
    if (auto* p = std::get_if<const UIObject*>(&args_[i])) return **p;
    badArgument(i, "an object");
}

UIObject& Call::objectRef(std::size_t i) const {
    if (i >= args_.size()) badArgument(i, "an object variable");
    if (auto* p = std::get_if<UIObject*>(&args_[i])) return **p;
    if (auto* o = std::get_if<UIObject>(&args_[i])) return *o;
    badArgument(i, "an object variable");
}

// Takes only a passed variable, since the method may attach or open the handle for its caller.
Form& Call::formRef(std::size_t i) const {
    if (i >= args_.size()) badArgument(i, "a form variable");
    if (auto* p = std::get_if<Form*>(&args_[i])) return **p;
    badArgument(i, "a form variable");
}

StringArray& Call::arrayRef(std::size_t i) const {
    if (i >= args_.size()) badArgument(i, "an array");
    if (auto* p = std::get_if<StringArray*>(&args_[i])) return **p;
    badArgument(i, "an array");
}

TCursor& Call::cursorRef(std::size_t i) const {
    if (i >= args_.size()) badArgument(i, "a table cursor");
    if (auto* p = std::get_if<TCursor*>(&args_[i])) return **p;
    badArgument(i, "a table cursor");
}

Value Call::parent(MethodName name, Args args) const {
    // Starting above the holder lets a method call the one of the same name that it hides, without
    // finding itself again.
    Object* start = holder_.container();
    if (!start)
        fail(holder_.path() + " has no container to call " + std::string(name.spelling) + " on");
    return invokeMethod(desktop_, *start, name, args, CallKind::OnContainer);
}

// The holder's own methods come first here, so a method that calls its own name this way runs
// itself again.
Value Call::direct(MethodName name, Args args) const {
    return invokeMethod(desktop_, holder_, name, args, CallKind::WithoutReceiver);
}

}  // namespace quen
