#pragma once
// A bitmap: a picture file from the pictures folder, drawn over a transparent fill.
#include <string>

#include "host/objects/Object.h"

namespace quen {

class BitmapObject : public Object {
  public:
    static constexpr const char* kWhat = "a bitmap";
    explicit BitmapObject(std::string name);

    const std::string& picture() const { return picture_; }
    void setPicture(std::string file);

  protected:
    void describeOwn(SnapshotWriter& out) const override;

  private:
    std::string picture_;
};

}  // namespace quen
