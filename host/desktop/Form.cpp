/*
 * Forwards what is asked of a form or library handle to the open form behind it. The handles hold
 * weak references, so they keep no form alive, and a call through one fails once its form is
 * closed or gone. Attaching or opening again points the same handle elsewhere.
 */
#include "host/desktop/Form.h"

#include "host/core/Failure.h"
#include "host/desktop/Desktop.h"
#include "host/desktop/Method.h"
#include "host/desktop/OpenForm.h"
#include "host/objects/Object.h"

namespace quen {

Form::Form(OpenForm& form) : form_(form.weak_from_this()), raw_(&form) {}

bool Form::attach(Desktop& desktop, std::string_view title) {
    // The handle changes only after a form is found, so a failed attach leaves it on the form it
    // had.
    OpenForm* f = desktop.findForm(title);
    if (!f) return false;
    // Both members must name the same form: live() tests form_ but hands out raw_.
    form_ = f->weak_from_this();
    raw_ = f;
    return true;
}

void Form::attach(const Call& call) {
    raw_ = &call.form();
    form_ = raw_->weak_from_this();
}

void Form::open(Desktop& desktop, std::string_view module) {
    raw_ = &desktop.openForm(module);
    form_ = raw_->weak_from_this();
}

void Form::notOpen(const OpenForm* f) {
    // Null stands for a handle never attached and for a form already destroyed; only a closed form
    // still in memory can give its title.
    if (!f) fail("the form handle is not attached to a form");
    fail("the form \"" + f->title() + "\" is closed");
}

void Form::hide() const {
    get().hide();
}
void Form::show() const {
    get().show();
}
void Form::close() const {
    OpenForm& f = get();
    f.desktop().closeForm(f);
}
std::string Form::getTitle() const {
    return get().title();
}
Rect Form::getPosition() const {
    return get().window();
}
void Form::setPosition(const Rect& r) const {
    get().setWindow(r);
}
Value Form::wait() const {
    return get().wait();
}
void Form::formReturn(Value v) const {
    get().formReturn(std::move(v));
}

Value Form::call(MethodName name, Args args) const {
    OpenForm& f = get();
    return invokeMethod(f.desktop(), f.root(), name, args, CallKind::OnReceiver);
}

void Form::action(int id) const {
    OpenForm& f = get();
    f.desktop().action(f.root(), id);
}

void Library::open(Desktop& desktop, std::string_view module) {
    library_ = desktop.openLibrary(module).weak_from_this();
}

bool Library::isAttached() const {
    auto l = library_.lock();
    return l && !l->closed();
}

Value Library::call(MethodName name, Args args) const {
    // This lock holds the library until the call returns, so a method that closes it cannot
    // destroy it while it runs.
    auto l = library_.lock();
    if (!l || l->closed()) fail("the library handle is not attached to an open library");
    return invokeMethod(l->desktop(), l->root(), name, args, CallKind::OnReceiver);
}

}  // namespace quen
