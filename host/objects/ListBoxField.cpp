#include "host/objects/ListBoxField.h"

#include <algorithm>

#include "host/objects/ListObject.h"

namespace quen {

namespace {

bool insideTableFrame(const Object& o) {
    for (const Object* c = o.container(); c; c = c->container())
        if (c->kind() == ObjectKind::TableFrame) return true;
    return false;
}

}  // namespace

ListObject* ListBoxField::list() const {
    for (const auto& c : children())
        if (auto* l = dynamic_cast<ListObject*>(c.get())) return l;
    return nullptr;
}

bool ListBoxField::handleKey(std::string_view key) {
    if (FieldObject::handleKey(key)) return true;
    ListObject* l = list();
    if (!l || insideTableFrame(*this)) return false;
    int step = key == "Down"       ? 1
               : key == "Up"       ? -1
               : key == "PageDown" ? l->shownRows()
               : key == "PageUp"   ? -l->shownRows()
                                   : 0;
    if (step == 0) return false;
    if (l->listCount() == 0) return true;
    l->choose(std::clamp(l->selection() + step, 1, l->listCount()));
    return true;
}

bool ListBoxField::wheel(int rows) {
    ListObject* l = list();
    if (!l) return false;
    l->scrollBy(rows);
    return true;
}

}  // namespace quen
