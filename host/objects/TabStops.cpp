/*
 * Walks an object tree depth first through two functions that call each other: an object is either
 * taken as a stop or searched for stops inside it.
 */
#include "host/objects/TabStops.h"

#include <algorithm>

#include "host/objects/Object.h"

namespace quen {

namespace {

void collectWithin(Object& o, std::vector<Object*>& out);

void collect(Object& o, std::vector<Object*>& out) {
    if (!o.visible() || !o.enabled()) return;
    if (o.isTabStop())
        out.push_back(&o);
    else
        collectWithin(o, out);
}

// The children the container's Tab order names first, in its order, then the rest.
void collectWithin(Object& o, std::vector<Object*>& out) {
    std::vector<Object*> first;
    // A name that matches no child is skipped.
    for (const std::string& name : o.tabOrder())
        if (Object* c = o.findChild(name)) first.push_back(c);
    for (Object* c : first) collect(*c, out);
    // With children A, B, C and the order C, A, this pass adds only B.
    for (const auto& c : o.children())
        if (std::find(first.begin(), first.end(), c.get()) == first.end()) collect(*c, out);
}

}  // namespace

// The state of within itself is not tested, only that of what lies inside it.
std::vector<Object*> tabStops(Object& within) {
    std::vector<Object*> stops;
    collectWithin(within, stops);
    return stops;
}

}  // namespace quen
