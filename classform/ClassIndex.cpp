/*
 * Walks the page's tree of boxes into a map from name to object and ready-made handle, which
 * lookups then read.
 */
#include "classform/ClassIndex.h"

#include "host/objects/Object.h"

namespace quen::corvane {

void ClassIndex::build(Object& page) {
    byName_.clear();
    add(page);
}

void ClassIndex::add(Object& container) {
    for (const auto& c : container.children()) {
        // Anything but a box is skipped with all it holds, so boxes under it are not indexed.
        if (c->kind() != ObjectKind::Box) continue;
        byName_.try_emplace(c->name(), Entry{c.get(), UIObject(*c)});
        add(*c);
    }
}

Object* ClassIndex::find(std::string_view name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : it->second.object;
}

const UIObject* ClassIndex::handle(std::string_view name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : &it->second.handle;
}

}  // namespace quen::corvane
