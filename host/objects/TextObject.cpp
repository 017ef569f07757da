/*
 * Writes the object's text into a snapshot under the name "text".
 */
#include "host/objects/TextObject.h"

namespace quen {

void TextObject::describeOwn(SnapshotWriter& out) const {
    out.text("text", text());
}

}  // namespace quen
