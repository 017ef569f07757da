#include "classform/Dispatchers.h"

#include "classform/CorvaneState.h"
#include "host/core/Failure.h"
#include "host/desktop/Method.h"
#include "host/objects/Event.h"
#include "host/objects/Object.h"

namespace quen::corvane {

namespace {

// The class handle for an instance: attached to its class object, or left unattached
// (so that calling on it fails) when the class piece names none.
UIObject classHandleFor(const Call& call, const Object& instance) {
    UIObject vm;
    if (Object* cls = call.state<CorvaneState>().classes.find(Registry::Class(instance)))
        vm.attach(*cls);
    return vm;
}

// A dispatcher for the target of an event of type E.
template <class E>
MethodFn targetDispatcher(const char* classMethod) {
    return [classMethod = MethodName::interned(classMethod)](Call& call) {
        try {
            E& e = call.event<E>(0);
            UIObject vm = classHandleFor(call, e.target());
            vm.call(classMethod, {static_cast<Event*>(&e), vm});
        } catch (const Failure&) {
        }
        return Value();
    };
}

// MyAction and MyError: the instance is the caller's second argument.
template <class E>
MethodFn objectDispatcher(const char* classMethod) {
    return [classMethod = MethodName::interned(classMethod)](Call& call) {
        try {
            E& e = call.event<E>(0);
            UIObject u = call.object(1);
            UIObject vm = classHandleFor(call, u.get());
            vm.call(classMethod, {static_cast<Event*>(&e), u, vm});
        } catch (const Failure&) {
        }
        return Value();
    };
}

}  // namespace

void bindDispatchers(OpenForm& form) {
    Object& root = form.root();
    root.bind("MyOpen", [](Call& call) {
        try {
            Event& e = call.event(0);
            UIObject vm = classHandleFor(call, e.target());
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
    root.bind("MyPushButton", targetDispatcher<Event>("OPushButton"));
    root.bind("MyNewValue", targetDispatcher<Event>("ONewValue"));
    root.bind("MyMouseEnter", targetDispatcher<MouseEvent>("OMouseEnter"));
    root.bind("MyMouseExit", targetDispatcher<MouseEvent>("OMouseExit"));
    root.bind("MyMouseDown", targetDispatcher<MouseEvent>("OMouseDown"));
    root.bind("MyMouseMove", targetDispatcher<MouseEvent>("OMouseMove"));
    root.bind("MyMouseUp", targetDispatcher<MouseEvent>("OMouseUp"));
    root.bind("MyMouseRightDown", targetDispatcher<MouseEvent>("OMouseRightDown"));
    root.bind("MyMouseRightUp", targetDispatcher<MouseEvent>("OMouseRightUp"));
    root.bind("MyMouseClick", targetDispatcher<MouseEvent>("OMouseClick"));
    root.bind("MyMouseDouble", targetDispatcher<MouseEvent>("OMouseDouble"));
    root.bind("MyMouseRightDouble", targetDispatcher<MouseEvent>("OMouseRightDouble"));
    root.bind("MyTimer", targetDispatcher<TimerEvent>("OTimer"));
    root.bind("MyDepart", targetDispatcher<MoveEvent>("ODepart"));
    root.bind("MyAction", objectDispatcher<ActionEvent>("OAction"));
    root.bind("MyError", objectDispatcher<ErrorEvent>("OError"));
}

void bindStartUp(OpenForm& form) {
    form.root().bind("open", [](Call& call) {
        Event& e = call.event(0);
        if (e.isPreFilter()) {
            // Each class object shows its own name; objects without a label are passed over.
            if (Object* label = e.target().findChild("label"))
                label->setValue(Value(e.target().name()));
            return Value();
        }
        auto& state = call.state<CorvaneState>();
        if (!state.FirstTime.isAssigned()) {
            state.registry.nextOb = 0;
            state.FirstTime = Value(false);
            state.Tesmid.open(call.desktop(), ":Quen:Tesmid");
        }
        return Value();
    });
}

}  // namespace quen::corvane
