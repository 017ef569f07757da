// The pointer and the keys: hit-testing, enter and exit, capture, the host's own defaults
// for buttons, check boxes, lists (picking, keys, the wheel) and the right button, typing
// into the focused field.
#include <algorithm>

#include "host/desktop/Desktop.h"
#include "host/desktop/OpenForm.h"
#include "host/objects/Object.h"

namespace quen {

bool Desktop::hasMouse(const Object& object) const {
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

void Desktop::pointerMoved(Point p) {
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
}

void Desktop::pickListItem(Object& list) {
    int row = (mouse_.y - list.screenOrigin().y) / kListItemTwips;
    // Below the last whole row nothing is drawn, so nothing is picked there.
    if (row < 0 || row >= list.shownRows()) return;
    int index = list.topItem() + row;
    if (index > list.listCount()) return;
    chooseListItem(list, index);
}

void Desktop::chooseListItem(Object& list, int index) {
    list.setSelection(index);
    Object* field = list.container();
    if (field && field->kind() == ObjectKind::Field) {
        if (field->userEdit(Value(list.listValue()))) {
            Event e(EventKind::NewValue, field->shared_from_this());
            raise(e);
        }
    }
}

namespace {

// The list a field shown as a list holds, or null.
Object* listOfField(const Object& field) {
    if (field.kind() != ObjectKind::Field || field.display() != FieldDisplay::ListBox)
        return nullptr;
    for (const auto& c : field.children())
        if (c->kind() == ObjectKind::List) return c.get();
    return nullptr;
}

bool insideTableFrame(const Object& o) {
    for (const Object* c = o.container(); c; c = c->container())
        if (c->kind() == ObjectKind::TableFrame) return true;
    return false;
}

}  // namespace

bool Desktop::listKey(Object& field, const std::string& key) {
    // A table frame moves its records with these keys, also from a list inside it.
    Object* list = listOfField(field);
    if (!list || insideTableFrame(field)) return false;
    int step = key == "Down"       ? 1
               : key == "Up"       ? -1
               : key == "PageDown" ? list->shownRows()
               : key == "PageUp"   ? -list->shownRows()
                                   : 0;
    if (step == 0) return false;
    if (list->listCount() == 0) return true;
    chooseListItem(*list, std::clamp(list->selection() + step, 1, list->listCount()));
    return true;
}

void Desktop::wheel(int rows) {
    if (dialog_ || menu_) return;
    for (Object* o = hitTest(mouse_); o; o = o->container()) {
        Object* list = o->kind() == ObjectKind::List ? o : listOfField(*o);
        if (list) {
            list->scrollBy(rows);
            return;
        }
    }
}

void Desktop::mouseButton(InputKind kind) {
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
            if (target->kind() == ObjectKind::Field) moveTo(*target);
            if (target->kind() == ObjectKind::List) pickListItem(*target);
            if (target->form() && !target->form()->closed())
                mouseEvent(EventKind::MouseDown, *target);
            if (lastMouseError_ == 0)
                for (Object* o = target.get(); o && o->form() && !o->form()->closed();
                     o = o->container())
                    if (o->defaultPress(mouse_)) break;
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
            if (lastMouseError_ == 0) defaultRelease(*target);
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
            if (lastMouseError_ == 0 && target->form() && !target->form()->closed())
                defaultRightRelease(*target);
            return;
        }
        case InputKind::DoubleClick: {
            mouseButton(InputKind::LeftDown);
            mouseButton(InputKind::LeftUp);
            if (Object* h = hitTest(mouse_)) mouseEvent(EventKind::MouseDouble, *h);
            return;
        }
        default:
            return;
    }
}

void Desktop::defaultRelease(Object& target) {
    if (target.kind() == ObjectKind::Button) {
        pushButton(target);
        return;
    }
    if (target.kind() != ObjectKind::Field) return;
    if (target.display() == FieldDisplay::CheckBox) {
        bool ticked = target.text() == target.checkedValue();
        if (target.userEdit(Value(ticked ? target.uncheckedValue() : target.checkedValue()))) {
            Event e(EventKind::NewValue, target.shared_from_this());
            raise(e);
        }
    } else if (target.display() == FieldDisplay::DropDown) {
        Object* list = nullptr;
        for (const auto& c : target.children())
            if (c->kind() == ObjectKind::List) list = c.get();
        if (!list) return;
        auto keep = target.shared_from_this();
        std::string picked = popupMenu(list->items());
        if (picked.empty() || target.form() == nullptr || target.form()->closed()) return;
        auto it = std::find(list->items().begin(), list->items().end(), picked);
        list->setSelection(static_cast<int>(it - list->items().begin()) + 1);
        if (target.userEdit(Value(picked))) {
            Event e(EventKind::NewValue, target.shared_from_this());
            raise(e);
        }
    }
}

void Desktop::defaultRightRelease(Object& target) {
    // The host's own menu for a field: copy its value or paste the last copied one.
    if (target.kind() != ObjectKind::Field) return;
    auto keep = target.shared_from_this();
    std::string choice = popupMenu({"Copy", "Paste"});
    if (choice == "Copy") clipboard_ = target.text();
    if (choice == "Paste" && target.form() && !target.form()->closed() &&
        target.userEdit(Value(clipboard_))) {
        Event e(EventKind::NewValue, target.shared_from_this());
        raise(e);
    }
}

void Desktop::typeText(const std::string& text) {
    // While a dialog or menu is open, the forms behind it take no keys.
    if (dialog_ || menu_) return;
    auto target = focus_.lock();
    if (!target || !target->form() || target->form()->closed()) return;
    // The first typing after the focus arrives replaces the whole value.
    std::string value = typedSinceFocus_ ? target->text() + text : text;
    typedSinceFocus_ = true;
    if (target->userEdit(Value(value))) {
        Event e(EventKind::NewValue, target);
        raise(e);
    }
}

void Desktop::pressKey(const std::string& key) {
    if (dialog_ && (key == "Enter" || key == "Escape")) {
        auto buttons = dialogButtons(dialog_->kind);
        dialogAnswer_ = key == "Enter" ? buttons.front() : buttons.back();
        return;
    }
    if (menu_ && key == "Escape") menuAnswer_ = "";
    if (dialog_ || menu_) return;
    auto target = focus_.lock();
    if (!target || !target->form() || target->form()->closed()) return;
    if (key == "Backspace" && target->kind() == ObjectKind::Field) {
        std::string value = target->text();
        if (!value.empty()) value.pop_back();
        typedSinceFocus_ = true;
        if (target->userEdit(Value(value))) {
            Event e(EventKind::NewValue, target);
            raise(e);
        }
        return;
    }
    if (listKey(*target, key)) return;
    for (Object* o = target.get(); o; o = o->container())
        if (o->handleKey(key)) return;
}

}  // namespace quen
