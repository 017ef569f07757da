/*
 * Reads the boxes of one object tree into a list of classes, with a map from lower-case name to
 * list position, and answers questions about them by climbing from a class to its parents. The
 * constructor fills both in one walk and then derives each class's kind; the other calls just read
 * them. Building an instance starts from the class's prefix, which rejects unknown classes, then
 * picks a JSON layout by ancestry, the first matching test deciding.
 */
#include "app/designer/ClassPalette.h"

#include <cctype>

#include "host/core/Failure.h"
#include "host/core/Name.h"
#include "host/core/Quoted.h"
#include "host/objects/Object.h"

namespace quen {

namespace {

using nlohmann::ordered_json;

// The cast is needed because std::tolower is undefined for negative values, which bytes above 0x7f
// give where char is signed.
std::string lower(const std::string& s) {
    std::string out = s;
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

ordered_json rect(const char* type, const std::string& name, int x, int y, int w, int h) {
    return {{"type", type}, {"name", name}, {"x", x}, {"y", y}, {"w", w}, {"h", h}};
}

}  // namespace

ClassPalette::ClassPalette(const Object& classFormPage) {
    collect(classFormPage, "");
    for (Entry& e : classes_) e.kind = kindOf(e.name);
}

// A box becomes a class under the nearest enclosing class; other objects are walked through
// without adding a level. The first box met with a name keeps it: a later box of that name adds no
// entry, and classes inside it get the parent passed in here.
void ClassPalette::collect(const Object& o, const std::string& parent) {
    for (const auto& c : o.children()) {
        if (c->kind() == ObjectKind::Box && !byName_.count(lower(c->name()))) {
            byName_[lower(c->name())] = classes_.size();
            classes_.push_back({c->name(), parent, ""});
            collect(*c, c->name());
        } else {
            collect(*c, parent);
        }
    }
}

bool ClassPalette::has(const std::string& cls) const {
    return byName_.count(lower(cls)) > 0;
}

// Climbs one parent at a time and stops at a name that is no class, so an unknown cls gives false
// even when compared with itself.
bool ClassPalette::isA(const std::string& cls, const std::string& ancestor) const {
    for (std::string c = cls; has(c); c = classes_[byName_.at(lower(c))].parent)
        if (sameName(c, ancestor)) return true;
    return false;
}

bool ClassPalette::makesButtons(const std::string& cls) const {
    return isA(cls, "BLatch");
}

// The order decides for a class with several of these ancestors: one below both LT and BLatch is a
// tableFrame.
std::string ClassPalette::kindOf(const std::string& cls) const {
    if (isA(cls, "LT")) return "tableFrame";
    if (isA(cls, "DL")) return "button";
    if (isA(cls, "BConfirm") || isA(cls, "Bfield")) return "field";
    if (isA(cls, "BLatch")) return "button";
    return "box";
}

std::string ClassPalette::prefixOf(const std::string& cls) const {
    if (!has(cls)) fail("the class form has no class " + inQuotes(cls));
    return "_" + classes_[byName_.at(lower(cls))].name + "_";
}

std::string ClassPalette::ownNameOf(const std::string& cls) const {
    if (!has(cls)) fail("the class form has no class " + inQuotes(cls));
    const std::string& name = classes_[byName_.at(lower(cls))].name;
    auto upper = [&](std::size_t i) { return std::isupper(static_cast<unsigned char>(name[i])); };
    // A family's letter, then a word of its own: BConfirm, DField (not DL, nor Ddate).
    if (name.size() > 2 && upper(0) && upper(1) &&
        std::islower(static_cast<unsigned char>(name[2])))
        return name.substr(1);
    return name;
}

// x and y go to the outermost record, whichever that is; what lies inside is placed relative to
// it. The lookups by at() further down rely on prefixOf having failed already for an unknown
// class.
ordered_json ClassPalette::instance(const std::string& cls, const std::string& own, int x,
                                    int y) const {
    const std::string name = prefixOf(cls) + own;
    auto is = [&](const char* c) { return sameName(cls, c); };
    // Drop-downs and table frames find their helpers beside them by name, so each gets a box
    // of its own to hold them: two in one container would share one ListField.
    auto holder = [&](ordered_json kids, int w, int h) {
        ordered_json box = rect("box", own.empty() ? "Holder" : own, x, y, w, h);
        box["children"] = std::move(kids);
        return box;
    };
    if (isA(cls, "LT")) {
        ordered_json frame = rect("tableFrame", name, 0, 0, 3600, 1500);
        frame["color"] = "transparent";
        frame["frame"] = "single";
        ordered_json record = rect("record", "TheRecord", 0, 300, 3600, 180);
        record["children"] = ordered_json::array({rect("field", "Field1", 0, 0, 1800, 180)});
        frame["children"] =
            ordered_json::array({rect("header", "Header", 0, 0, 3600, 300), std::move(record)});
        ordered_json bar = rect("box", "RecordBar", 0, 300, 3600, 180);
        bar["color"] = ordered_json::array({0, 255, 255});
        return holder(ordered_json::array({std::move(bar), std::move(frame)}), 3600, 1500);
    }
    // Compared by exact name, not ancestry, so a class below DField or DF goes on to the tests
    // that follow.
    if (is("DField") || is("DF")) {
        ordered_json box = rect("box", name, x, y, 1500, 360);
        box["children"] = ordered_json::array({rect("field", "TheField", 0, 0, 1500, 360)});
        return box;
    }
    if (isA(cls, "DL")) {
        ordered_json list = rect("field", "ListField", 0, 0, 1470, 360);
        list["frame"] = "inside3d";
        ordered_json kids = ordered_json::array();
        // Ddate, Dlook and the classes below them get a plain field; the others get a dropdown
        // whose List begins at 360, the field's lower edge.
        if (!isA(cls, "Ddate") && !isA(cls, "Dlook")) {
            list["display"] = "dropdown";
            ordered_json items = rect("list", "List", 0, 360, 1470, 900);
            items["items"] = ordered_json::array();
            list["children"] = ordered_json::array({std::move(items)});
        }
        kids.push_back(std::move(list));
        // The button starts 15 past the field's right edge at 1470, and 1485 + 390 gives the
        // holder's width of 1875.
        kids.push_back(rect("button", name, 1485, 0, 390, 360));
        if (isA(cls, "Dlook")) {
            ordered_json ds = rect("text", "DS", 0, 390, 1470, 240);
            ds["text"] = "";
            kids.push_back(std::move(ds));
        }
        return holder(std::move(kids), 1875, isA(cls, "Dlook") ? 630 : 360);
    }
    // Tested before Bfield, since a BConfirm that lies below Bfield would otherwise come out as a
    // plain field.
    if (isA(cls, "BConfirm")) {
        ordered_json f = rect("field", name, x, y, 1720, 315);
        f["value"] = "N";
        f["display"] = "checkbox";
        f["checked"] = "Y";
        f["unchecked"] = "N";
        return f;
    }
    if (isA(cls, "Toggle")) {
        // A toggle works on the value of the object it lies in.
        ordered_json f = rect("field", own.empty() ? "ToggleField" : own, x, y, 1500, 315);
        ordered_json box = rect("box", name, 0, 0, 1500, 315);
        box["color"] = "transparent";
        f["children"] = ordered_json::array({std::move(box)});
        return f;
    }
    if (isA(cls, "TH")) {
        ordered_json box = rect("box", name, x, y, 1500, 900);
        box["children"] = ordered_json::array({rect("box", "HideBox", 0, 0, 1500, 900)});
        return box;
    }
    if (isA(cls, "Bfield")) return rect("field", name, x, y, 1500, 315);
    if (isA(cls, "BLatch")) {
        ordered_json b = rect("button", name, x, y, 1425, 420);
        b["text"] = own.empty() ? classes_[byName_.at(lower(cls))].name : own;
        return b;
    }
    return rect("box", name, x, y, 1500, 900);
}

}  // namespace quen
