#pragma once
// A table frame's record: the row of objects that stands at the current record; the frame
// draws a copy of it on each row it shows.
#include "host/objects/Object.h"

namespace quen {

class RecordObject : public Object {
  public:
    static constexpr const char* kWhat = "a record";
    explicit RecordObject(std::string name) : Object(ObjectKind::Record, std::move(name)) {
        setTransparent(true);
    }
};

}  // namespace quen
