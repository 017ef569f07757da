// The road of an event: the form's pre-filter phase, the target, then its containers.
#include "host/core/Constants.h"
#include "host/desktop/Desktop.h"
#include "host/desktop/Method.h"
#include "host/desktop/OpenForm.h"
#include "host/objects/Object.h"

namespace quen {

void Desktop::raise(Event& e) {
    // What another person's lock refused, or a store failed to do, is the operator's to know
    // too, whoever handles it on the form.
    if (e.kind() == EventKind::Error) [[unlikely]] {
        const auto& error = static_cast<const ErrorEvent&>(e);
        if (error.errorCode() == peRecordLocked)
            notice(DesktopNotice::Kind::LockRefused, error.reason());
        else if (isStoreFault(error.errorCode()))
            notice(DesktopNotice::Kind::StoreFailed, error.reason());
    }
    if (trace_) [[unlikely]]
        traceLine("event " + std::string(eventMethodName(e.kind())) + " on " + e.target().path());
    Object& target = e.target();
    OpenForm* form = formOf(target);
    if (!form || form->closed()) return;
    // The event holds its target; a form closed by a method is retired, not destroyed, until
    // the loop is idle: the road takes no hold of its own.
    const EventKind kind = e.kind();
    // Each phase asks one object for its own method: the road itself visits the containers.
    auto phase = [&](Object& holder, bool preFilter) {
        if (form->closed()) return;
        if (const MethodFn* fn = holder.ownEventMethod(kind)) runPhase(e, {&holder, fn}, preFilter);
    };
    Object& formObject = form->root();
    if (&target == &formObject) {
        phase(formObject, false);
        return;
    }
    phase(formObject, true);
    phase(target, false);
    if (eventBubbles(kind))
        for (Object* c = target.container(); c && !form->closed(); c = c->container())
            phase(*c, false);
}

void Desktop::runPhase(Event& e, FoundMethod method, bool preFilter) {
    e.setTaken();
    e.setPreFilter(preFilter);
    if (trace_)
        traceLine("  " + std::string(eventMethodName(e.kind())) +
                  (preFilter ? " pre-filter on " : " on ") + method.holder->path());
    Arg args[] = {&e};
    try {
        runMethod(*this, method, args);
    } catch (const Failure& f) {
        reportFailure(std::string(eventMethodName(e.kind())) + " of " + method.holder->path(), f);
    }
}

void Desktop::pushButton(Object& object) {
    Event e(EventKind::PushButton, object);
    raise(e);
}

int Desktop::action(Object& object, int id) {
    ActionEvent e(object.shared_from_this(), id);
    raise(e);
    if (e.errorCode() == 0 && object.form() && !object.form()->closed())
        for (Object* o = &object; o; o = o->container())
            if (o->defaultAction(e)) break;
    return e.errorCode();
}

void Desktop::broadcastAction(Object& object, int id) {
    action(object, id);
    auto children = object.children();
    for (const auto& c : children) broadcastAction(*c, id);
}

}  // namespace quen
