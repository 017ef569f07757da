/*
 * Keeps the name of a picture file and describes it to the page as a path under /pictures/.
 * Setting the same name again reports no change.
 */
#include "host/objects/BitmapObject.h"

namespace quen {

BitmapObject::BitmapObject(std::string name) : Object(ObjectKind::Bitmap, std::move(name)) {
    setTransparent(true);
}

void BitmapObject::setPicture(std::string file) {
    if (file == picture_) return;
    picture_ = std::move(file);
    changed();
}

void BitmapObject::describeOwn(SnapshotWriter& out) const {
    out.text("picture", "/pictures/" + picture_);
}

}  // namespace quen
