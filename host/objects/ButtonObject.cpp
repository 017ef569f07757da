/*
 * Turns a release into a pushButton event raised through the host; without a host nothing happens.
 */
#include "host/objects/ButtonObject.h"

#include "host/objects/Event.h"

namespace quen {

void ButtonObject::release() {
    ObjectHost* h = host();
    if (!h) return;
    Event e(EventKind::PushButton, shared_from_this());
    h->raise(e);
}

void ButtonObject::describeOwn(SnapshotWriter& out) const {
    out.text("text", text());
}

}  // namespace quen
