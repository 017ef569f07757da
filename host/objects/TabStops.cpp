/*
 * Walks an object tree depth first and gathers its stops in child order, without entering a stop's
 * own children. The walk begins at the children of within, whose own visibility and enabled state
 * are not tested.
 */
#include "host/objects/TabStops.h"

#include "host/objects/Object.h"

namespace quen {

namespace {

void collect(Object& o, std::vector<Object*>& out) {
    if (!o.visible() || !o.enabled()) return;
    switch (o.kind()) {
        case ObjectKind::Field:
        case ObjectKind::Button:
        case ObjectKind::List:
            out.push_back(&o);
            return;
        default:
            for (const auto& c : o.children()) collect(*c, out);
    }
}

}  // namespace

std::vector<Object*> tabStops(Object& within) {
    std::vector<Object*> stops;
    for (const auto& c : within.children()) collect(*c, stops);
    return stops;
}

}  // namespace quen
