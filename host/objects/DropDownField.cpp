/*
 * On release, offers the items of the field's last list child as a popup menu, then makes the pick
 * both the list's selection and the field's value.
 */
#include "host/objects/DropDownField.h"

#include <algorithm>

#include "host/objects/ListObject.h"

namespace quen {

void DropDownField::release() {
    ListObject* list = lastList();
    ObjectHost* h = host();
    if (!list || !h) return;
    auto keep = shared_from_this();
    // The menu opens at the field's value, as a desktop's drop-down does.
    const auto& items = list->items();
    const auto at = std::find(items.begin(), items.end(), text());
    // Positions count from 1: a value equal to the third item gives 3, and one not in the list
    // gives 0.
    const int shown = at == items.end() ? 0 : static_cast<int>(at - items.begin()) + 1;
    std::string picked = h->popupMenu(items, shown);
    if (picked.empty() || form() == nullptr || form()->closed()) return;
    auto it = std::find(list->items().begin(), list->items().end(), picked);
    list->setSelection(static_cast<int>(it - list->items().begin()) + 1);
    editAsPerson(Value(picked));
}

}  // namespace quen
