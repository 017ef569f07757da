#pragma once
// A line: drawn, but never hit; a press goes to what lies under it.
#include "host/objects/Object.h"

namespace quen {

class LineObject : public Object {
  public:
    static constexpr const char* kWhat = "a line";
    explicit LineObject(std::string name) : Object(ObjectKind::Line, std::move(name)) {
        setTransparent(true);
    }

    Object* hit(Point p) override {
        Object* h = Object::hit(p);
        return h == this ? nullptr : h;
    }
};

}  // namespace quen
