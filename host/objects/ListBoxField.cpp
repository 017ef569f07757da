/*
 * Turns keys, typed letters and wheel turns into picks or scrolls of the field's list. A pick goes
 * through ListObject::choose, which hands the item's text to the container. Without a list, or
 * inside a table frame, keys and typing go to FieldObject instead; the wheel scrolls the list even
 * there.
 */
#include "host/objects/ListBoxField.h"

#include <algorithm>

#include "host/core/Characters.h"
#include "host/core/TypeAhead.h"
#include "host/objects/ListObject.h"

namespace quen {

ListObject* ListBoxField::list() const {
    for (const auto& c : children())
        if (auto* l = dynamic_cast<ListObject*>(c.get())) return l;
    return nullptr;
}

bool ListBoxField::handleKey(std::string_view key) {
    // The list's keys come before the field's editing: Home and End move in the list.
    ListObject* l = list();
    if (!l || insideTableFrame()) return FieldObject::handleKey(key);
    int step = key == "Down"       ? 1
               : key == "Up"       ? -1
               : key == "PageDown" ? l->shownRows()
               : key == "PageUp"   ? -l->shownRows()
               : key == "End"      ? l->listCount()
               : key == "Home"     ? -l->listCount()
                                   : 0;
    if (step == 0) return FieldObject::handleKey(key);
    // An empty list still uses up the key; std::clamp below needs an upper bound of at least 1.
    if (l->listCount() == 0) return true;
    // With 10 items, item 9 current and 4 rows, PageDown asks for 13 and picks 10.
    l->choose(std::clamp(l->selection() + step, 1, l->listCount()));
    return true;
}

void ListBoxField::typeText(const std::string& text) {
    ListObject* l = list();
    if (!l || insideTableFrame()) return FieldObject::typeText(text);
    for (std::size_t at = 0, next; at < text.size() && form() && !form()->closed(); at = next) {
        next = nextCharacter(text, at);
        if (int index =
                nextItemStartingWith(l->items(), l->selection(), text.substr(at, next - at)))
            l->choose(index);
    }
}

bool ListBoxField::wheel(int rows) {
    ListObject* l = list();
    if (!l) return false;
    l->scrollBy(rows);
    return true;
}

}  // namespace quen
