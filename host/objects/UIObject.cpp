/*
 * Ties a handle to a design object by a weak reference, which tells whether the object still
 * lives, and a raw pointer, which reaches it, and passes method calls to the object's host.
 */
#include "host/objects/UIObject.h"

#include "host/core/Failure.h"
#include "host/objects/Object.h"

namespace quen {

UIObject::UIObject(Object& object) : object_(object.weak_from_this()), raw_(&object) {}

bool UIObject::attach(const ObjectForm& form, std::string_view name) {
    // The lookup comes first, so a name that is not found leaves any earlier attachment in place.
    Object* o = form.root().find(name);
    if (!o) return false;
    object_ = o->weak_from_this();
    raw_ = o;
    return true;
}

void UIObject::attach(Object& object) {
    object_ = object.weak_from_this();
    raw_ = &object;
}

bool UIObject::isAttached() const {
    return !object_.expired();
}

void UIObject::notAttached() {
    fail("the object handle is not attached to an object");
}

Value UIObject::call(MethodName name, Args args) const {
    Object& o = get();
    ObjectHost* host = o.host();
    if (!host) fail("the object " + o.path() + " is on no open form");
    return host->callMethod(o, name, args, CallKind::OnReceiver);
}

// Compares owners, not raw pointers, so two handles to one object stay equal after it has ended,
// and two unattached handles are equal.
bool operator==(const UIObject& a, const UIObject& b) {
    return !a.object_.owner_before(b.object_) && !b.object_.owner_before(a.object_);
}

}  // namespace quen
