#include "classform/Procedures.h"

#include "classform/CorvaneState.h"
#include "host/desktop/Method.h"
#include "host/objects/Object.h"

namespace quen::corvane {

namespace {

Registry& registry(const Call& call) {
    return call.state<CorvaneState>().registry;
}

// U, the instance, is passed by reference: registering renames the object it designates.
Object& instance(const Call& call) {
    return call.objectRef(0).get();
}

}  // namespace

void bindProcedures(OpenForm& form) {
    Object& root = form.root();
    root.bind("sv", [](Call& call) {
        registry(call).sv(instance(call), call.value(1).asString(), call.value(2));
        return Value();
    });
    root.bind("gv", [](Call& call) {
        return Value(registry(call).gv(instance(call), call.value(1).asString(), call.valueRef(2)));
    });
    root.bind("SetCursor", [](Call& call) {
        registry(call).SetCursor(instance(call), call.value(1).asString(), call.cursorRef(2));
        return Value();
    });
    root.bind("getCursor", [](Call& call) {
        return Value(
            registry(call).getCursor(instance(call), call.value(1).asString(), call.cursorRef(2)));
    });
    root.bind("Class", [](Call& call) { return Value(Registry::Class(instance(call))); });
    root.bind("GetObName", [](Call& call) { return Value(Registry::GetObName(instance(call))); });
    root.bind("GetTagName",
              [](Call& call) { return Value(registry(call).GetTagName(instance(call))); });
    root.bind("RegisterOb",
              [](Call& call) { return Value(registry(call).RegisterOb(instance(call))); });
    root.bind("RemoveRegTag", [](Call& call) {
        Registry::RemoveRegTag(instance(call));
        return Value();
    });
    root.bind("GetNewObHandle", [](Call& call) { return Value(registry(call).GetNewObHandle()); });
    root.bind("RemoveVars", [](Call& call) {
        registry(call).RemoveVars(call.value(0).asInt());
        return Value();
    });
    root.bind("ReturnHandle", [](Call& call) {
        registry(call).ReturnHandle(instance(call));
        return Value();
    });
}

}  // namespace quen::corvane
