#pragma once
// A text object: a label that shows its value.
#include "host/objects/Object.h"

namespace quen {

class TextObject : public Object {
  public:
    static constexpr const char* kWhat = "a text object";
    explicit TextObject(std::string name) : Object(ObjectKind::Text, std::move(name)) {}

  protected:
    void describeOwn(SnapshotWriter& out) const override;
};

}  // namespace quen
