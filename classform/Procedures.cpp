/*
 * Binds the form-level methods that give callers access to the registry: each unpacks its
 * arguments, calls one registry function and wraps any result in a Value. Argument 0 is the
 * instance, except in RemoveVars, which takes a handle number, and GetNewObHandle, which reads no
 * argument. The registry itself sits in the form's CorvaneState, so every binding works on the
 * same one.
 */
#include "classform/Procedures.h"

#include "classform/CorvaneState.h"
#include "host/desktop/Method.h"
#include "host/objects/Object.h"

namespace quen::corvane {

namespace {

// U, the instance, is passed by reference: registering renames the object it designates.
Object& instance(const Call& call) {
    return call.objectRef(0).get();
}

}  // namespace

Value SetVar::operator()(Call& call) const {
    registry->sv(instance(call), call.value(1).asString(), call.value(2));
    return Value();
}

Value GetVar::operator()(Call& call) const {
    // Argument 2 is passed by reference, so the registry works on the caller's own variable; what
    // gv returns is handed back separately as the method's answer.
    return Value(registry->gv(instance(call), call.value(1).asString(), call.valueRef(2)));
}

void bindProcedures(OpenForm& form) {
    Object& root = form.root();
    // The registry lives as long as the form, and so as long as these methods.
    Registry& registry = form.state<CorvaneState>().registry;
    root.bind("sv", SetVar{&registry});
    root.bind("gv", GetVar{&registry});
    root.bind("SetCursor", [&registry](Call& call) {
        registry.SetCursor(instance(call), call.value(1).asString(), call.cursorRef(2));
        return Value();
    });
    root.bind("getCursor", [&registry](Call& call) {
        return Value(
            registry.getCursor(instance(call), call.value(1).asString(), call.cursorRef(2)));
    });
    // Calls a static function that sees only the instance, so nothing is captured; GetObName and
    // RemoveRegTag do the same.
    root.bind("Class", [](Call& call) { return Value(Registry::Class(instance(call))); });
    root.bind("GetObName", [](Call& call) { return Value(Registry::GetObName(instance(call))); });
    root.bind("GetTagName",
              [&registry](Call& call) { return Value(registry.GetTagName(instance(call))); });
    root.bind("RegisterOb",
              [&registry](Call& call) { return Value(registry.RegisterOb(instance(call))); });
    root.bind("RemoveRegTag", [](Call& call) {
        Registry::RemoveRegTag(instance(call));
        return Value();
    });
    root.bind("GetNewObHandle", [&registry](Call&) { return Value(registry.GetNewObHandle()); });
    root.bind("RemoveVars", [&registry](Call& call) {
        registry.RemoveVars(call.value(0).asInt());
        return Value();
    });
    root.bind("ReturnHandle", [&registry](Call& call) {
        registry.ReturnHandle(instance(call));
        return Value();
    });
}

}  // namespace quen::corvane
