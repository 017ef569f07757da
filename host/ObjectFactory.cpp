/*
 * Creates an Object under shared ownership, passing the name on as an rvalue.
 */
#include "host/Object.h"

namespace quen {

std::shared_ptr<Object> makeObject(ObjectKind kind, std::string name) {
    return std::make_shared<Object>(kind, std::move(name));
}

}  // namespace quen
