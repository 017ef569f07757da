// The keyboard focus: moving it, the order Tab follows, and the modal form that keeps the
// keys while it is open.
#include <algorithm>

#include "host/desktop/Desktop.h"
#include "host/desktop/OpenForm.h"
#include "host/objects/Object.h"

namespace quen {

namespace {

// The objects that Tab stops at, in design order: fields, buttons and lists, and the fields
// of a table frame's record. Nothing hidden, nor anything inside a hidden container; a
// field's own parts (the list of a list-box field) are not stops of their own.
void collectFocusable(Object& o, std::vector<Object*>& out) {
    if (!o.visible()) return;
    switch (o.kind()) {
        case ObjectKind::Field:
        case ObjectKind::Button:
        case ObjectKind::List:
            out.push_back(&o);
            return;
        default:
            for (const auto& c : o.children()) collectFocusable(*c, out);
    }
}

bool inForm(const std::shared_ptr<Object>& o, const OpenForm& form) {
    return o && o->form() == &form && !form.closed();
}

}  // namespace

std::vector<Object*> Desktop::focusOrder(OpenForm& form) const {
    std::vector<Object*> order;
    collectFocusable(form.root(), order);
    return order;
}

void Desktop::moveTo(Object& object) {
    auto old = focus_.lock();
    if (old.get() == &object) return;
    if (old && old->form() && !old->form()->closed()) {
        MoveEvent depart(EventKind::Depart, old);
        raise(depart);
    }
    focus_ = object.weak_from_this();
    object.focusArrived();
}

Object* Desktop::focus() const {
    return focus_.lock().get();
}

std::weak_ptr<Object> Desktop::focusInto(OpenForm& form) {
    std::weak_ptr<Object> behind = focus_;
    if (inForm(focus_.lock(), form)) return behind;
    // The form behind keeps its field as it was: nothing departs, so nothing is posted.
    auto order = focusOrder(form);
    Object& first = order.empty() ? form.root() : *order.front();
    focus_ = first.weak_from_this();
    first.focusArrived();
    return behind;
}

void Desktop::focusBack(const std::weak_ptr<Object>& behind, const OpenForm& form) {
    auto now = focus_.lock();
    auto back = behind.lock();
    if (now && !inForm(now, form)) return;
    if (back && back->form() && !back->form()->closed()) focus_ = back;
}

std::shared_ptr<Object> Desktop::keyTarget() {
    // A modal form takes every key: a focus left behind it gets none.
    if (OpenForm* modal = modalForm(); modal && !inForm(focus_.lock(), *modal)) focusInto(*modal);
    auto target = focus_.lock();
    if (!target || !target->form() || target->form()->closed()) return nullptr;
    return target;
}

void Desktop::tab(int step) {
    auto target = focus_.lock();
    OpenForm* form = target ? formOf(*target) : nullptr;
    if (!form || form->closed()) form = modalForm();
    if (!form) {
        for (auto it = forms_.rbegin(); it != forms_.rend() && !form; ++it)
            if ((*it)->shown() && !(*it)->closed()) form = it->get();
    }
    if (!form) return;
    auto order = focusOrder(*form);
    if (order.empty()) return;
    auto at = std::find(order.begin(), order.end(), target.get());
    const auto n = static_cast<std::ptrdiff_t>(order.size());
    std::ptrdiff_t i = at == order.end() ? (step > 0 ? -1 : 0) : at - order.begin();
    moveTo(*order[static_cast<std::size_t>(((i + step) % n + n) % n)]);
}

}  // namespace quen
