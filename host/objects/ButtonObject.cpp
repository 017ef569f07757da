#include "host/objects/ButtonObject.h"

#include <nlohmann/json.hpp>

#include "host/objects/Event.h"

namespace quen {

void ButtonObject::release() {
    ObjectHost* h = host();
    if (!h) return;
    Event e(EventKind::PushButton, shared_from_this());
    h->raise(e);
}

void ButtonObject::describeOwn(nlohmann::json& out) const {
    out["text"] = text();
}

}  // namespace quen
