#pragma once
// The classes of the class form as the designer offers them: every box of the class form is a
// class and the box it lies in its parent, as the registry reads them. Placing a class gives
// the instance with the objects its class needs around it, so the checker finds none missing.
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace quen {

class Object;

class ClassPalette {
  public:
    ClassPalette() = default;
    // The classes of the class form whose page is given.
    explicit ClassPalette(const Object& classFormPage);

    struct Entry {
        std::string name;    // as the class form writes it
        std::string parent;  // "" for the root
        std::string kind;    // the kind of object an instance is
    };
    const std::vector<Entry>& classes() const { return classes_; }
    bool has(const std::string& cls) const;
    // True when cls is ancestor or lies below it (letter case ignored).
    bool isA(const std::string& cls, const std::string& ancestor) const;
    // True when an instance box of cls is a button to the person: its class's open handler
    // makes it one (a picture button), which does not run while the form is designed.
    bool makesButtons(const std::string& cls) const;

    // "_<Class>_", as the class form writes the class; fails for a class the form lacks.
    std::string prefixOf(const std::string& cls) const;
    // What an instance placed without a name of its own is called before its number: the
    // class's name without the one letter of its family (BConfirm: Confirm), else the whole.
    std::string ownNameOf(const std::string& cls) const;

    // The design record to add for an instance _<cls>_<own> at (x, y): the instance, or a box
    // holding it with the objects its class finds beside it. Fails for a class the form lacks.
    nlohmann::ordered_json instance(const std::string& cls, const std::string& own, int x,
                                    int y) const;

  private:
    void collect(const Object& box, const std::string& parent);
    std::string kindOf(const std::string& cls) const;
    std::vector<Entry> classes_;
    std::map<std::string, std::size_t> byName_;  // lower-case name to its entry
};

}  // namespace quen
