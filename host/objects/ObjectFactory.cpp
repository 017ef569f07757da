#include "host/objects/Object.h"
#include "host/objects/TableFrame.h"

namespace quen {

std::shared_ptr<Object> makeObject(ObjectKind kind, std::string name) {
    if (kind == ObjectKind::TableFrame) return std::make_shared<TableFrame>(std::move(name));
    return std::make_shared<Object>(kind, std::move(name));
}

}  // namespace quen
