/*
 * Turns a release, Enter and each typed space into a pushButton event, all through push(), which
 * raises nothing for a button not enabled on screen.
 */
#include "host/objects/ButtonObject.h"

#include "host/objects/Event.h"

namespace quen {

void ButtonObject::release() {
    push();
}

bool ButtonObject::handleKey(std::string_view key) {
    if (key != "Enter") return false;
    push();
    return true;
}

// Each space pushes once; other characters mean nothing to a button.
void ButtonObject::typeText(const std::string& text) {
    // The handler of one push may close the form, so each space checks again.
    for (char c : text)
        if (c == ' ' && form() && !form()->closed()) push();
}

void ButtonObject::push() {
    ObjectHost* h = host();
    if (!h || !enabledOnScreen()) return;
    Event e(EventKind::PushButton, shared_from_this());
    h->raise(e);
}

void ButtonObject::describeOwn(SnapshotWriter& out) const {
    out.text("text", text());
}

}  // namespace quen
