#pragma once
// What the class form reads from an instance's name, kept on the instance until its name
// changes: every event and every sv and gv of the instance needs it, and parsing the name
// each time was most of their cost.
#include <cstdint>
#include <string>

#include "classform/ClassIndex.h"
#include "classform/InstanceStore.h"
#include "host/core/Value.h"
#include "host/objects/Object.h"
#include "host/objects/UIObject.h"

namespace quen::corvane {

class InstanceReading final : public Object::NameReading {
  public:
    explicit InstanceReading(const Object& u);

    bool tagged() const { return tagged_; }
    const std::string& handleText() const { return handleText_; }  // "" when untagged
    const std::string& className() const { return className_; }
    // A handle to the class object that the class piece names in classes, held by classes;
    // unattached when it names none. Found again once an object is bound, renamed or moved.
    const UIObject& classHandle(const ClassIndex& classes) {
        if (classes_ != &classes || foundAt_ != Object::lookupGeneration()) [[unlikely]]
            findClass(classes);
        return classHandle_ ? *classHandle_ : kNoClass;
    }
    // Where the instance's values are in the registry's store, kept with its handle, and
    // the value it reached last.
    InstanceStore<Value>::Kept values;

  private:
    void findClass(const ClassIndex& classes);
    static inline const UIObject kNoClass;

    bool tagged_;
    std::string handleText_;
    std::string className_;
    const ClassIndex* classes_ = nullptr;
    std::uint64_t foundAt_ = 0;
    const UIObject* classHandle_ = nullptr;
};

// Reads the instance's name and keeps the reading on it.
InstanceReading& newReading(const Object& u);

// The instance's reading, made when it has none.
inline InstanceReading& readInstance(const Object& u) {
    if (auto* r = u.nameReading<InstanceReading>()) return *r;
    return newReading(u);
}

}  // namespace quen::corvane
