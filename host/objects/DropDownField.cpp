/*
 * Shows the last list's items as the host's menu and commits the pick as a person's edit.
 */
#include "host/objects/DropDownField.h"

#include <algorithm>

#include "host/objects/ListObject.h"

namespace quen {

void DropDownField::release() {
    ListObject* list = lastList();
    ObjectHost* h = host();
    if (!list || !h) return;
    // Holds the field while the menu is up, as its form may close meanwhile.
    auto keep = shared_from_this();
    std::string picked = h->popupMenu(list->items());
    if (picked.empty() || form() == nullptr || form()->closed()) return;
    auto it = std::find(list->items().begin(), list->items().end(), picked);
    list->setSelection(static_cast<int>(it - list->items().begin()) + 1);
    editAsPerson(Value(picked));
}

}  // namespace quen
