#pragma once
// A button: a release over it after a press on it pushes it (pushButton), and so do Enter
// and a typed space while it has the focus. It shows pushed in while the left button holds
// it under the pointer; its parts belong to it.
#include "host/objects/Object.h"

namespace quen {

class ButtonObject : public Object {
  public:
    static constexpr const char* kWhat = "a button";
    explicit ButtonObject(std::string name) : Object(ObjectKind::Button, std::move(name)) {}

    void release() override;
    bool handleKey(std::string_view key) override;
    void typeText(const std::string& text) override;
    bool showsPressed() const override { return true; }

  protected:
    // The push, by the pointer or by the keys alike: pushButton, whose handlers answer it.
    void push();
    void describeOwn(SnapshotWriter& out) const override;
    bool ownsParts() const override { return true; }
};

}  // namespace quen
