/*
 * Splits an instance's name once into tag, handle text and class piece; the class is looked up
 * only when classHandle first asks.
 */
#include "classform/InstanceReading.h"

#include <memory>

#include "classform/InstanceName.h"

namespace quen::corvane {

InstanceReading::InstanceReading(const Object& u)
    : tagged_(hasTag(u.name())),
      handleText_(tagged_ ? tagText(u.name()) : std::string()),
      className_(classPiece(u.name())) {}

void InstanceReading::findClass(const ClassIndex& classes) {
    // Null is kept too, so an unknown class is not searched again until the generation or index
    // changes.
    classHandle_ = classes.handle(className_);
    classes_ = &classes;
    foundAt_ = Object::lookupGeneration();
}

InstanceReading& newReading(const Object& u) {
    auto made = std::make_unique<InstanceReading>(u);
    // Taken before the move empties made; the object itself stays put.
    InstanceReading& r = *made;
    u.keepNameReading(std::move(made));
    return r;
}

}  // namespace quen::corvane
