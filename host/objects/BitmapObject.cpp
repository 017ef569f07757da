/*
 * Makes a bitmap transparent from the start and adds its picture's path to the snapshot.
 */
#include "host/objects/BitmapObject.h"

namespace quen {

BitmapObject::BitmapObject(std::string name) : Object(ObjectKind::Bitmap, std::move(name)) {
    setTransparent(true);
}

void BitmapObject::describeOwn(SnapshotWriter& out) const {
    out.text("picture", "/pictures/" + picture_);
}

}  // namespace quen
