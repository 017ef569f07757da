/*
 * Gives class methods their way to what surrounds an instance: the handle they were called with,
 * stored variables, neighbouring and inner objects, and dialogs. A missing handle or object ends
 * in a failure, so callers use the result without a null check. The variable helpers are the
 * fallback for sv and gv when those cannot reach the registry directly.
 */
#include "classform/ClassSupport.h"

#include "classform/CorvaneState.h"
#include "classform/Procedures.h"
#include "host/core/Failure.h"
#include "host/desktop/Desktop.h"
#include "host/objects/Object.h"

namespace quen::corvane {

UIObject classHandle(const Call& call) {
    if (call.argCount() == 0)
        fail("a class method of " + call.self().path() + " lacks its class handle");
    // With event, instance and handle passed, the count is 3 and the handle is argument 2. A
    // method called without a handle, as setlist is, must not ask for one.
    return call.object(call.argCount() - 1);
}

void svByCall(const Call& call, Object& instance, VarName varName, Value value) {
    UIObject u(instance);
    Value name(varName.text);
    call.direct("sv", {&u, name, std::move(value)});
}

bool gvByCall(const Call& call, Object& instance, VarName varName, Value& theVar) {
    UIObject u(instance);
    Value name(varName.text);
    // Passed by address, so that what the procedure stores reaches the caller's own variable.
    return call.direct("gv", {&u, name, &theVar}).asLogical();
}

std::string displayMessage(const Call& call, std::string_view dialogId, bool isError, int errorId) {
    // Opened by the form's first open, which must therefore come before any message.
    Library& tesmid = call.state<CorvaneState>().Tesmid;
    // Named, not temporaries: the sanitizer build's warnings misread temporaries in Args.
    Value id(dialogId), error(isError), code(static_cast<std::int16_t>(errorId));
    return tesmid.call("DisplayMessage", {id, error, code}).asString();
}

Object& beside(const Object& instance, std::string_view name) {
    Object* container = instance.container();
    if (!container) fail(instance.path() + " has no container to hold " + std::string(name));
    return container->child(name);
}

Object& inside(const Object& instance, std::string_view name) {
    if (Object* o = instance.find(name)) return *o;
    fail("there is no object named \"" + std::string(name) + "\" inside " + instance.path());
}

std::string ask(const Call& call, std::string_view title, std::string_view text) {
    return call.desktop().dialog(DialogKind::Question, std::string(title), std::string(text));
}

void stop(const Call& call, std::string_view title, std::string_view text) {
    call.desktop().dialog(DialogKind::Stop, std::string(title), std::string(text));
}

Object& classObject(Object& page, std::string_view name) {
    // Another kind of object found under that name counts as missing, since a class is a box.
    if (Object* o = page.find(name); o && o->kind() == ObjectKind::Box) return *o;
    fail("the class form's design lacks the class object " + std::string(name));
}

}  // namespace quen::corvane
