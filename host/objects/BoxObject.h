#pragma once
// A box: a filled, framed rectangle that holds other objects.
#include "host/objects/Object.h"

namespace quen {

class BoxObject : public Object {
  public:
    static constexpr const char* kWhat = "a box";
    explicit BoxObject(std::string name) : Object(ObjectKind::Box, std::move(name)) {}
};

}  // namespace quen
