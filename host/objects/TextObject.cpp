#include "host/objects/TextObject.h"

#include <nlohmann/json.hpp>

namespace quen {

void TextObject::describeOwn(nlohmann::json& out) const {
    out["text"] = text();
}

}  // namespace quen
