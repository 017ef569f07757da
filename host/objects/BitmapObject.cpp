#include "host/objects/BitmapObject.h"

#include <nlohmann/json.hpp>

namespace quen {

BitmapObject::BitmapObject(std::string name) : Object(ObjectKind::Bitmap, std::move(name)) {
    setTransparent(true);
}

void BitmapObject::describeOwn(nlohmann::json& out) const {
    out["picture"] = "/pictures/" + picture_;
}

}  // namespace quen
