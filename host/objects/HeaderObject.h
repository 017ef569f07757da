#pragma once
// A table frame's header: the band above the rows, as high as the frame leaves for it.
#include "host/objects/Object.h"

namespace quen {

class HeaderObject : public Object {
  public:
    static constexpr const char* kWhat = "a header";
    explicit HeaderObject(std::string name) : Object(ObjectKind::Header, std::move(name)) {}
};

}  // namespace quen
