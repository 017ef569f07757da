#include "host/desktop/Method.h"

#include "host/core/Failure.h"
#include "host/desktop/Desktop.h"
#include "host/desktop/OpenForm.h"
#include "host/objects/Event.h"
#include "host/objects/Object.h"

namespace quen {

namespace {

// Containment is finite, but a design could be corrupted into a cycle; stop and say so.
constexpr int kMaxLookupDepth = 256;

}  // namespace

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

Value invokeMethod(Desktop& desktop, Object& start, std::string_view name, Args args,
                   CallKind kind) {
    Object* holder = &start;
    const MethodFn* fn = nullptr;
    for (int depth = 0; holder; holder = holder->container(), ++depth) {
        if (depth == kMaxLookupDepth)
            fail("the look-up of " + std::string(name) + " from " + start.path() +
                 " climbed more than " + std::to_string(kMaxLookupDepth) + " containers");
        if ((fn = holder->ownMethod(name))) break;
    }
    if (desktop.tracing())
        desktop.traceLine(std::string(name) + " " + callKindName(kind) + " from " + start.path() +
                          (fn ? " found on " + holder->path() : std::string(": nothing holds it")));
    if (!fn) fail("nothing holds the method " + std::string(name) + " for " + start.path());
    ++desktop.callDepth();
    struct Depth {
        Desktop& d;
        ~Depth() { --d.callDepth(); }
    } depthGuard{desktop};
    Call call(desktop, *holder, args);
    MethodFn copy = *fn;  // the method may rebind itself or close its form
    return copy(call);
}

Value Desktop::callMethod(Object& start, std::string_view name, Args args, CallKind kind) {
    return invokeMethod(*this, start, name, std::move(args), kind);
}

OpenForm& Call::form() const {
    OpenForm* f = formOf(holder_);
    if (!f) fail("the method's object " + holder_.path() + " is on no open form");
    return *f;
}

void Call::badArgument(std::size_t i, const char* wanted) const {
    fail("argument " + std::to_string(i + 1) + " of a method of " + holder_.path() +
         (i < args_.size() ? " is not " : " is missing: wanted ") + wanted);
}

Value Call::value(std::size_t i) const {
    if (i >= args_.size()) badArgument(i, "a value");
    if (auto* v = std::get_if<Value>(&args_[i])) return *v;
    if (auto* p = std::get_if<Value*>(&args_[i])) return **p;
    badArgument(i, "a value");
}

Value& Call::valueRef(std::size_t i) const {
    if (i >= args_.size()) badArgument(i, "a variable");
    if (auto* p = std::get_if<Value*>(&args_[i])) return **p;
    if (auto* v = std::get_if<Value>(&args_[i])) return *v;
    badArgument(i, "a variable");
}

Event& Call::anyEvent(std::size_t i) const {
    if (i >= args_.size()) badArgument(i, "an event");
    if (auto* p = std::get_if<Event*>(&args_[i])) return **p;
    badArgument(i, "an event");
}

UIObject Call::object(std::size_t i) const {
    if (i >= args_.size()) badArgument(i, "an object");
    if (auto* o = std::get_if<UIObject>(&args_[i])) return *o;
    if (auto* p = std::get_if<UIObject*>(&args_[i])) return **p;
    badArgument(i, "an object");
}

UIObject& Call::objectRef(std::size_t i) const {
    if (i >= args_.size()) badArgument(i, "an object variable");
    if (auto* p = std::get_if<UIObject*>(&args_[i])) return **p;
    if (auto* o = std::get_if<UIObject>(&args_[i])) return *o;
    badArgument(i, "an object variable");
}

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

Value Call::parent(std::string_view name, Args args) const {
    Object* start = holder_.container();
    if (!start) fail(holder_.path() + " has no container to call " + std::string(name) + " on");
    return invokeMethod(desktop_, *start, name, std::move(args), CallKind::OnContainer);
}

Value Call::direct(std::string_view name, Args args) const {
    return invokeMethod(desktop_, holder_, name, std::move(args), CallKind::WithoutReceiver);
}

}  // namespace quen
