#pragma once
// The class form's dispatchers, one form-level method per host event, and its start-up.
// A dispatcher finds the instance, attaches a class handle to the class object that the
// instance's name selects and calls the class method for the event; the host's look-up
// climbs the class tree from there. Every dispatcher but MyClose swallows every failure,
// so an instance without a class or handler simply does not react.
#include "classform/CorvaneState.h"
#include "classform/InstanceReading.h"
#include "host/core/Failure.h"
#include "host/core/Forward.h"
#include "host/desktop/KeptLookup.h"
#include "host/desktop/Method.h"
#include "host/objects/Event.h"
#include "host/objects/Object.h"

namespace quen::corvane {

void bindDispatchers(OpenForm& form);
// The class form's own open: labels each class object, and at the first open resets the
// counter and opens the tool library.
void bindStartUp(OpenForm& form);

[[noreturn, gnu::cold]] void onNoForm(const Object& cls);

// The class handle for an instance: attached to its class object, or left unattached
// (so that calling on it fails) when the class piece names none. The class index holds it
// as long as the class form's state, which outlives every call the form's methods make; it
// passes by a reference that the class method cannot change.
inline const UIObject& classHandleFor(const CorvaneState& state, const Object& instance) {
    return readInstance(instance).classHandle(state.classes);
}

// The class method on the class object vm designates, called as on a receiver: the
// dispatcher keeps what it found for the class object it reached last.
[[gnu::always_inline]] inline Value callClass(Desktop& desktop, const UIObject& vm,
                                              const MethodName& classMethod, ArgSpan args,
                                              KeptLookup& kept) {
    Object& cls = vm.get();
    if (!cls.form()) [[unlikely]]
        onNoForm(cls);
    return kept.call(desktop, cls, classMethod, args, CallKind::OnReceiver);
}

// The dispatcher for the target of an event of type E. Its type is known to the forwarding,
// which runs it within its own code when the class form holds it unchanged.
template <class E>
struct TargetDispatcher {
    const CorvaneState* state;
    MethodName classMethod;
    // What the class method's look-up found for the class object reached last.
    mutable KeptLookup kept;

    Value operator()(Call& call) const {
        try {
            dispatch(call.desktop(), call.event<E>(0));
        } catch (const Failure&) {
        }
        return Value();
    }
    // The class method for e, for a caller that holds the event as its type already.
    [[gnu::always_inline]] void dispatch(Desktop& desktop, E& e) const {
        try {
            const UIObject& vm = classHandleFor(*state, e.target());
            Arg args[] = {static_cast<Event*>(&e), &vm};
            callClass(desktop, vm, classMethod, args, kept);
        } catch (const Failure&) {
        }
    }
};

}  // namespace quen::corvane
