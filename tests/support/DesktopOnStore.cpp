/*
 * Points a desktop's alias at the store under test, once that is ready.
 */
#include "tests/support/DesktopOnStore.h"

namespace quen::testing {

bool DesktopOnStore::useStore(const std::string& alias) {
    tables.prepare();
    if (!tables.available()) return false;
    t.desktop().setAlias(alias, tables.where());
    return true;
}

}  // namespace quen::testing
