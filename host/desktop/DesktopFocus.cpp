// The keyboard focus: moving it, the order Tab follows, and the modal form that keeps the
// keys while it is open.
#include <algorithm>

#include "host/desktop/Desktop.h"
#include "host/desktop/OpenForm.h"
#include "host/objects/Object.h"
#include "host/objects/TabStops.h"

namespace quen {

namespace {

bool inForm(const std::shared_ptr<Object>& o, const OpenForm& form) {
    return o && o->form() == &form && !form.closed();
}

bool live(const std::shared_ptr<Object>& o) {
    return o && o->form() && !o->form()->closed();
}

// The object that holds o and that Ctrl+Tab leaves whole (a table frame), null if none.
Object* wholeHolding(Object* o) {
    for (Object* c = o ? o->container() : nullptr; c; c = c->container())
        if (c->leftWhole()) return c;
    return nullptr;
}

bool inside(Object* o, Object* box) {
    for (Object* c = o ? o->container() : nullptr; c; c = c->container())
        if (c == box) return true;
    return false;
}

}  // namespace

std::vector<Object*> Desktop::focusOrder(OpenForm& form) const {
    return tabStops(form.root());
}

bool Desktop::moveTo(Object& object) {
    auto old = focus_.lock();
    if (old.get() == &object) return true;
    auto next = object.shared_from_this();
    if (!next->enabledOnScreen() || !live(next)) return false;
    const bool leaving = live(old);
    auto refused = [this](EventKind kind, const std::shared_ptr<Object>& on) {
        MoveEvent e(kind, on);
        raise(e);
        return e.errorCode() != 0;
    };
    // Both ends are asked before anything happens, so a refusal leaves all as it was.
    if (leaving && refused(EventKind::CanDepart, old)) return false;
    if (!live(next) || refused(EventKind::CanArrive, next)) return false;
    if (leaving) {
        Event remove(EventKind::RemoveFocus, old);
        raise(remove);
        MoveEvent depart(EventKind::Depart, old);
        raise(depart);
        // A handler that moved the focus itself has had its way.
        if (focus_.lock() != old) return focus_.lock() == next;
    }
    if (!live(next)) return false;
    focus_ = next;
    next->focusArrived();
    MoveEvent arrive(EventKind::Arrive, next);
    raise(arrive);
    if (focus_.lock() != next || !live(next)) return true;
    Event set(EventKind::SetFocus, next);
    raise(set);
    return true;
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

void Desktop::tab(int step, bool leaveFrame) {
    auto target = focus_.lock();
    OpenForm* form = target ? formOf(*target) : nullptr;
    if (!form || form->closed()) form = modalForm();
    if (!form) {
        for (auto it = forms_.rbegin(); it != forms_.rend() && !form; ++it)
            if ((*it)->shown() && !(*it)->closed()) form = it->get();
    }
    if (!form) return;
    auto order = focusOrder(*form);
    // Ctrl+Tab leaves a table frame: its other fields are no stops then.
    if (Object* frame = leaveFrame ? wholeHolding(target.get()) : nullptr)
        std::erase_if(order, [&](Object* o) { return o != target.get() && inside(o, frame); });
    if (order.empty()) return;
    auto at = std::find(order.begin(), order.end(), target.get());
    const auto n = static_cast<std::ptrdiff_t>(order.size());
    std::ptrdiff_t i = at == order.end() ? (step > 0 ? -1 : 0) : at - order.begin();
    moveTo(*order[static_cast<std::size_t>(((i + step) % n + n) % n)]);
}

}  // namespace quen
