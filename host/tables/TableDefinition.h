#pragma once
// A table as a fixture describes it, before any store builds it: fields in table order,
// primary key, secondary indexes and rows of values already of their fields' types.
#include <cstddef>
#include <string>
#include <vector>

#include "host/core/Value.h"
#include "host/tables/TableStore.h"

namespace quen {

struct IndexDefinition {
    std::string name;
    std::vector<std::size_t> columns;
    bool unique = false;
};

struct TableDefinition {
    std::vector<FieldInfo> columns;
    std::vector<std::size_t> key;
    std::vector<IndexDefinition> indexes;
    std::vector<std::vector<Value>> rows;
};

}  // namespace quen
