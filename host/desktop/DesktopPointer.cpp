// The pointer and the keys: hit-testing, enter and exit, capture of the pressed button, and
// routing of presses, releases, keys, typing and the wheel to the objects that answer them.
#include <algorithm>
#include <utility>

#include "host/core/Characters.h"
#include "host/desktop/Desktop.h"
#include "host/desktop/OpenForm.h"
#include "host/objects/Object.h"

namespace quen {

bool Desktop::hasMouse(const Object& object) const {
    if (clickedByKeys_.lock().get() == &object) return true;
    if (!object.form() || !object.form()->shown() || !object.shownOnScreen()) return false;
    Point o = object.screenOrigin();
    return Rect{o.x, o.y, object.rect().w, object.rect().h}.contains(mouse_);
}

OpenForm* Desktop::modalForm() const {
    for (auto it = forms_.rbegin(); it != forms_.rend(); ++it)
        if ((*it)->shown() && ((*it)->waiting_ > 0 || (*it)->style().modal)) return it->get();
    return nullptr;
}

Object* Desktop::hitTest(Point p) const {
    OpenForm* modal = modalForm();
    for (auto it = forms_.rbegin(); it != forms_.rend(); ++it) {
        OpenForm& f = **it;
        if (!f.shown() || f.closed()) continue;
        if (modal && &f != modal) continue;
        if (!f.window().contains(p)) continue;
        if (f.designing()) return nullptr;
        if (Object* h = f.root().hit(p)) return h;
        return &f.root();
    }
    return nullptr;
}

void Desktop::mouseEvent(EventKind kind, Object& target) {
    MouseEvent e(kind, target.shared_from_this(), mouse_, leftDown_, rightDown_);
    raise(e);
    lastMouseError_ = e.errorCode();
}

void Desktop::clickByKeys(Object& object) {
    auto target = object.shared_from_this();
    // A click that a dialog of this one's push lets the keys make keeps its own until it ends.
    auto outer = std::exchange(clickedByKeys_, target);
    const Point o = object.screenOrigin();
    const Point centre{o.x + object.rect().w / 2, o.y + object.rect().h / 2};
    for (EventKind kind : {EventKind::MouseDown, EventKind::MouseUp, EventKind::MouseClick}) {
        if (!target->form() || target->form()->closed()) break;
        MouseEvent e(kind, target, centre, kind == EventKind::MouseDown, rightDown_);
        raise(e);
    }
    clickedByKeys_ = outer;
}

void Desktop::pointerMoved(Point to, std::optional<std::int64_t> at) {
    Point p = clampToScreen(to);
    mouse_ = p;
    if (dialog_ || menu_) return;
    std::vector<std::shared_ptr<Object>> chain;
    for (Object* o = hitTest(p); o; o = o->container()) chain.push_back(o->shared_from_this());
    std::reverse(chain.begin(), chain.end());
    std::vector<std::shared_ptr<Object>> old;
    for (const auto& w : hover_)
        if (auto o = w.lock()) old.push_back(o);
    auto contains = [](const auto& v, const std::shared_ptr<Object>& o) {
        return std::find(v.begin(), v.end(), o) != v.end();
    };
    hover_.clear();
    for (const auto& o : chain) hover_.push_back(o);
    for (auto it = old.rbegin(); it != old.rend(); ++it)
        if (!contains(chain, *it) && (*it)->form() && !(*it)->form()->closed())
            mouseEvent(EventKind::MouseExit, **it);
    for (const auto& o : chain)
        if (!contains(old, o) && o->form() && !o->form()->closed())
            mouseEvent(EventKind::MouseEnter, *o);
    auto target = captured_.lock();
    if (!target && !chain.empty()) target = chain.back();
    if (target && target->form() && !target->form()->closed())
        mouseEvent(EventKind::MouseMove, *target);
    // A drag from a press in a field's text selects from where it began, unless the
    // mouseMove was refused.
    if (at && leftDown_ && target == captured_.lock() && lastMouseError_ == 0 && target->form() &&
        !target->form()->closed())
        target->pointAtText(TextGesture::Extend, *at);
}

void Desktop::wheel(int rows) {
    if (dialog_) return;
    // An open menu takes the wheel wherever the pointer is, as it takes the keys.
    if (menu_) return menu_->scrollBy(rows);
    for (Object* o = hitTest(mouse_); o; o = o->container())
        if (o->wheel(rows)) return;
}

void Desktop::mouseButton(InputKind kind, std::optional<std::int64_t> at, bool extend) {
    if (dialog_ || menu_) {
        // The forms take no presses now, but a release still ends the press that began
        // before the dialog or menu opened.
        if (kind == InputKind::LeftUp) {
            leftDown_ = false;
            captured_.reset();
        } else if (kind == InputKind::RightUp) {
            rightDown_ = false;
            rightCaptured_.reset();
        }
        return;
    }
    Object* hitObject = hitTest(mouse_);
    switch (kind) {
        case InputKind::LeftDown: {
            if (!hitObject) return;
            auto target = hitObject->shared_from_this();
            leftDown_ = true;
            captured_ = target;
            if (OpenForm* form = formOf(*target)) bringToFront(*form);
            // A disabled object still hears the mouse but does nothing of its own.
            const bool enabled = target->enabledOnScreen();
            if (enabled) target->press(mouse_);
            if (target->form() && !target->form()->closed())
                mouseEvent(EventKind::MouseDown, *target);
            if (lastMouseError_ == 0 && enabled)
                for (Object* o = target.get(); o && o->form() && !o->form()->closed();
                     o = o->container())
                    if (o->defaultPress(mouse_)) break;
            if (at && lastMouseError_ == 0 && target->form() && !target->form()->closed())
                target->pointAtText(extend ? TextGesture::Extend : TextGesture::Press, *at);
            return;
        }
        case InputKind::LeftUp: {
            leftDown_ = false;
            auto target = captured_.lock();
            captured_.reset();
            if (!target) {
                if (hitObject) mouseEvent(EventKind::MouseUp, *hitObject);
                return;
            }
            if (!target->form() || target->form()->closed()) return;
            mouseEvent(EventKind::MouseUp, *target);
            if (!target->form() || target->form()->closed() || !hasMouse(*target)) return;
            if (lastMouseError_ == 0 && target->enabledOnScreen()) target->release();
            if (target->form() && !target->form()->closed() && hitTest(mouse_) == target.get())
                mouseEvent(EventKind::MouseClick, *target);
            return;
        }
        case InputKind::RightDown: {
            if (!hitObject) return;
            rightDown_ = true;
            rightCaptured_ = hitObject->weak_from_this();
            mouseEvent(EventKind::MouseRightDown, *hitObject);
            return;
        }
        case InputKind::RightUp: {
            rightDown_ = false;
            auto target = rightCaptured_.lock();
            rightCaptured_.reset();
            if (!target) target = hitObject ? hitObject->shared_from_this() : nullptr;
            if (!target || !target->form() || target->form()->closed()) return;
            mouseEvent(EventKind::MouseRightUp, *target);
            if (lastMouseError_ == 0 && target->form() && !target->form()->closed() &&
                target->enabledOnScreen()) {
                ContextMenu menu;
                for (Object* o = target.get(); o; o = o->container()) o->offerMenu(mouse_, menu);
                if (!menu.empty()) menu.choose(popupMenu(menu.items()));
            }
            return;
        }
        case InputKind::DoubleClick: {
            mouseButton(InputKind::LeftDown, at);
            mouseButton(InputKind::LeftUp);
            Object* h = hitTest(mouse_);
            if (!h) return;
            auto target = h->shared_from_this();
            mouseEvent(EventKind::MouseDouble, *target);
            if (at && lastMouseError_ == 0 && target->form() && !target->form()->closed())
                target->pointAtText(TextGesture::DoublePress, *at);
            return;
        }
        case InputKind::RightDoubleClick: {
            // The first click already offered what a right release offers; the second
            // raises its press and release, then mouseRightDouble.
            if (!hitObject) return;
            auto target = hitObject->shared_from_this();
            for (EventKind kind :
                 {EventKind::MouseRightDown, EventKind::MouseRightUp, EventKind::MouseRightDouble})
                if (target->form() && !target->form()->closed()) mouseEvent(kind, *target);
            return;
        }
        default:
            return;
    }
}

void Desktop::typeText(const std::string& text) {
    // While a dialog or menu is open, the forms behind it take no keys; a menu takes each
    // character to its next item beginning with it.
    if (menu_ && !dialog_) {
        for (std::size_t at = 0, next; at < text.size(); at = next) {
            next = nextCharacter(text, at);
            menu_->jumpTo(std::string_view(text).substr(at, next - at));
        }
        return;
    }
    if (dialog_ || menu_) return;
    auto target = keyTarget();
    if (!target) return;
    // Each character is offered to keyChar first; what a handler refuses is not typed.
    std::string kept;
    for (std::size_t at = 0, next; at < text.size(); at = next) {
        next = nextCharacter(text, at);
        KeyEvent e(EventKind::KeyChar, target, text.substr(at, next - at));
        raise(e);
        if (!target->form() || target->form()->closed()) return;
        if (e.errorCode() == 0) kept.append(text, at, next - at);
    }
    if (!kept.empty()) target->typeText(kept);
}

void Desktop::pressKey(const std::string& key) {
    if (dialog_ && dialog_->merge && (key == "Enter" || key == "Escape")) {
        // Enter posts the merge once every field has its value; Escape cancels it.
        if (key == "Escape")
            dialogAnswer_ = "cancel";
        else if (dialog_->merge->ready())
            dialogAnswer_ = "post";
        return;
    }
    if (dialog_ && (key == "Enter" || key == "Escape")) {
        std::string button =
            key == "Enter" ? dialogDefaultButton(dialog_->kind) : dialogCancelButton(dialog_->kind);
        if (!button.empty()) dialogAnswer_ = button;
        return;
    }
    if (menu_ && !dialog_) {
        // The menu takes the keys as a desktop's does: the arrows move its highlight, Enter
        // picks the highlighted item, Escape closes it without a pick.
        if (key == "Escape") menuAnswer_ = "";
        if (key == "Enter" && menu_->current > 0) menuAnswer_ = menu_->currentItem();
        menu_->moveByKey(key);
        return;
    }
    if (dialog_ || menu_) return;
    auto target = keyTarget();
    if (target) {
        // keyPhysical comes before every default use of the key; a refusal ends it here.
        KeyEvent e(EventKind::KeyPhysical, target, key);
        raise(e);
        if (e.errorCode() != 0 || !target->form() || target->form()->closed()) return;
    }
    for (Object* o = target.get(); o; o = o->container())
        if (o->handleKey(key)) return;
    if (key == "Tab" || key == "ShiftTab") tab(key == "Tab" ? 1 : -1);
    if (key == "CtrlTab" || key == "CtrlShiftTab") tab(key == "CtrlTab" ? 1 : -1, true);
    // Escape that nothing used closes a form being waited on, as closing its window does.
    if (OpenForm* modal = modalForm();
        key == "Escape" && modal && modal->waiting_ > 0 && target && formOf(*target) == modal)
        closeForm(*modal);
}

}  // namespace quen
