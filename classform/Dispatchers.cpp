/*
 * Binds on the form's root the methods that turn an instance's event into a call on its class
 * object, and the start-up those calls rely on. Most take the instance from the event's target,
 * look up its class handle and pass event and handle on; MyAction and MyError are given the
 * instance separately. MyClose needs no class and goes straight to the registry. The first open
 * must have run before a class method uses the tool library.
 */
#include "classform/Dispatchers.h"

#include "classform/CorvaneState.h"
#include "classform/InstanceReading.h"
#include "host/core/Failure.h"
#include "host/desktop/KeptLookup.h"
#include "host/desktop/Method.h"
#include "host/objects/Event.h"
#include "host/objects/Object.h"

namespace quen::corvane {

namespace {

template <class E>
MethodFn targetDispatcher(const CorvaneState& state, const char* classMethod) {
    // The look-up starts empty and belongs to this one binding, so each class method name keeps
    // its own.
    return TargetDispatcher<E>{&state, MethodName::interned(classMethod), {}};
}

// MyAction and MyError: the instance is the caller's second argument.
template <class E>
MethodFn objectDispatcher(const CorvaneState& state, const char* classMethod) {
    // The lambda is mutable because the kept look-up changes as it is used and has to last from
    // one call to the next.
    return [&state, classMethod = MethodName::interned(classMethod),
            kept = KeptLookup()](Call& call) mutable {
        try {
            E& e = call.event<E>(0);
            UIObject u = call.object(1);
            const UIObject& vm = classHandleFor(state, u.get());
            // The handle goes last, where classHandle reads it; the class method finds the event
            // at 0 and the instance at 1.
            Arg args[] = {static_cast<Event*>(&e), &u, &vm};
            callClass(call.desktop(), vm, classMethod, args, kept);
        } catch (const Failure&) {
        }
        return Value();
    };
}

}  // namespace

// Reached from callClass before any look-up; the dispatchers catch the failure, so the instance
// just does not react.
void onNoForm(const Object& cls) {
    fail("the object " + cls.path() + " is on no open form");
}

void bindDispatchers(OpenForm& form) {
    Object& root = form.root();
    // The state lives as long as the form, and so as long as these methods.
    const CorvaneState& state = form.state<CorvaneState>();
    root.bind("MyOpen", [&state](Call& call) {
        try {
            Event& e = call.event(0);
            // A copy of the index's handle, unlike the reference the other dispatchers pass on.
            UIObject vm = classHandleFor(state, e.target());
            // An instance without a class leaves by the catch below, and its opening goes on
            // without OInit.
            if (!vm.isAttached()) fail(e.target().path() + " has no class");
            vm.call("OInit", {&e, vm});
        } catch (const Failure&) {
        }
        return Value();
    });
    // No guard: a tag that is not a number fails into the user form's close.
    root.bind("MyClose", [](Call& call) {
        call.state<CorvaneState>().registry.ReturnHandle(call.event(0).target());
        return Value();
    });
    // The event type has to suit the class handlers: DField's OMouseRightUp, for one, reads its
    // event as a MouseEvent.
    root.bind("MyPushButton", targetDispatcher<Event>(state, "OPushButton"));
    root.bind("MyNewValue", targetDispatcher<Event>(state, "ONewValue"));
    root.bind("MyMouseEnter", targetDispatcher<MouseEvent>(state, "OMouseEnter"));
    root.bind("MyMouseExit", targetDispatcher<MouseEvent>(state, "OMouseExit"));
    root.bind("MyMouseDown", targetDispatcher<MouseEvent>(state, "OMouseDown"));
    root.bind("MyMouseMove", targetDispatcher<MouseEvent>(state, "OMouseMove"));
    root.bind("MyMouseUp", targetDispatcher<MouseEvent>(state, "OMouseUp"));
    root.bind("MyMouseRightDown", targetDispatcher<MouseEvent>(state, "OMouseRightDown"));
    root.bind("MyMouseRightUp", targetDispatcher<MouseEvent>(state, "OMouseRightUp"));
    root.bind("MyMouseClick", targetDispatcher<MouseEvent>(state, "OMouseClick"));
    root.bind("MyMouseDouble", targetDispatcher<MouseEvent>(state, "OMouseDouble"));
    root.bind("MyMouseRightDouble", targetDispatcher<MouseEvent>(state, "OMouseRightDouble"));
    root.bind("MyTimer", targetDispatcher<TimerEvent>(state, "OTimer"));
    root.bind("MyDepart", targetDispatcher<MoveEvent>(state, "ODepart"));
    root.bind("MyAction", objectDispatcher<ActionEvent>(state, "OAction"));
    root.bind("MyError", objectDispatcher<ErrorEvent>(state, "OError"));
}

void bindStartUp(OpenForm& form) {
    form.root().bind("open", [](Call& call) {
        Event& e = call.event(0);
        // This pass returns before the start-up, which is left to the form's own open.
        if (e.isPreFilter()) {
            // Each class object shows its own name; objects without a label are passed over.
            if (Object* label = e.target().findChild("label"))
                label->setValue(Value(e.target().name()));
            return Value();
        }
        auto& state = call.state<CorvaneState>();
        // Being assigned is what counts, not the false stored below: a later open finds it
        // assigned and leaves counter and library alone.
        if (!state.FirstTime.isAssigned()) {
            state.registry.nextOb = 0;
            state.FirstTime = Value(false);
            state.Tesmid.open(call.desktop(), ":Quen:Tesmid");
        }
        return Value();
    });
}

}  // namespace quen::corvane
