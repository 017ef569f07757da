/*
 * Lets a box act as a button: while its flag is set, Enter and typed spaces end in click(), which
 * asks the host for a click if the box is enabled on screen.
 */
#include "host/objects/BoxObject.h"

namespace quen {

void BoxObject::setActsAsButton(bool button) {
    if (button == button_) return;
    button_ = button;
    changed();
}

bool BoxObject::handleKey(std::string_view key) {
    if (!button_ || key != "Enter") return false;
    click();
    return true;
}

// Each space clicks once; other characters mean nothing to a button.
void BoxObject::typeText(const std::string& text) {
    if (!button_) return;
    // The form is checked again for each space, as a click may have closed it.
    for (char c : text)
        if (c == ' ' && form() && !form()->closed()) click();
}

void BoxObject::click() {
    ObjectHost* h = host();
    if (h && enabledOnScreen()) h->clickByKeys(*this);
}

void BoxObject::describeOwn(SnapshotWriter& out) const {
    if (button_) out.flag("button", true);
}

}  // namespace quen
