#pragma once
// The class objects of the class form by name, letter case ignored: the boxes of the class
// tree. Their text objects and the page are not classes, so an instance named after one
// of them (_label_x) finds no class.
#include <string>
#include <string_view>
#include <unordered_map>

#include "host/core/Forward.h"
#include "host/core/Name.h"
#include "host/objects/UIObject.h"

namespace quen::corvane {

class ClassIndex {
  public:
    // Indexes every box inside page, the first of each name in pre-order winning.
    void build(Object& page);
    // The class object of that name, or null.
    Object* find(std::string_view name) const;
    // A handle to the class object of that name, kept here as long as the index; null when
    // there is none.
    const UIObject* handle(std::string_view name) const;

  private:
    struct Entry {
        Object* object;
        UIObject handle;
    };
    void add(Object& container);
    std::unordered_map<std::string, Entry, NameHash, NameEqual> byName_;
};

}  // namespace quen::corvane
