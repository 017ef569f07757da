#pragma once
// A box: a filled, framed rectangle that holds other objects. A box that a module made a
// button (a picture button's transparent box over its pictures) is one to the person: Tab
// stops at it, and Enter or a typed space clicks it as the pointer would, so that whatever
// answers its mouse events answers the keys the same way.
#include "host/objects/Object.h"

namespace quen {

class BoxObject : public Object {
  public:
    static constexpr const char* kWhat = "a box";
    explicit BoxObject(std::string name) : Object(ObjectKind::Box, std::move(name)) {}

    bool actsAsButton() const { return button_; }
    void setActsAsButton(bool button);

    bool isTabStop() const override { return button_; }
    bool handleKey(std::string_view key) override;
    void typeText(const std::string& text) override;

  protected:
    void describeOwn(SnapshotWriter& out) const override;

  private:
    void click();
    bool button_ = false;
};

}  // namespace quen
