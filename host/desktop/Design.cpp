/*
 * Turns a JSON form design into a Design: its title, its window and a tree of objects under one
 * root. A Builder walks the document once; build() reads the form and window, and object() calls
 * itself for the children. What the Builder finds wrong goes through fault(), which has two modes.
 * For buildDesign and loadDesign it raises a Failure, so the first fault ends the reading. For
 * checkDesign and checkDesignText it lists the fault and throws SkipObject, which drops the object
 * being read and lets its siblings go on.
 */
#include "host/desktop/Design.h"

#include <fstream>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "host/core/Failure.h"
#include "host/core/Limits.h"
#include "host/objects/BitmapObject.h"
#include "host/objects/CheckBoxField.h"
#include "host/objects/FieldObject.h"
#include "host/objects/ListObject.h"
#include "host/objects/TableFrame.h"
#include "host/tables/Json.h"

namespace quen {

namespace {

using nlohmann::json;

// Thrown past the object at fault when faults are listed rather than raised.
struct SkipObject {};

// Escapes a key for use in a JSON Pointer, where "/" parts the steps: "a/b~c" becomes "a~1b~0c".
// Going by single characters keeps the "~" of an escape from being escaped again.
std::string pointerKey(const std::string& key) {
    std::string out;
    for (char c : key) out += c == '~' ? "~0" : c == '/' ? "~1" : std::string(1, c);
    return out;
}

// Reads one design. The count of unnamed objects and the current pointer carry over from object to
// object, so use a fresh Builder for each document. The CheckedDesign is borrowed and must outlive
// the Builder.
class Builder {
  public:
    explicit Builder(std::string source, CheckedDesign* checked = nullptr)
        : source_(std::move(source)), checked_(checked) {}

    // Never returns, and callers lean on that: they use the value right after the test with no
    // else. The pointer recorded is that of the object or section being read, not of the key at
    // fault; the text names the key.
    [[noreturn]] void fault(const std::string& where, const std::string& what) const {
        if (checked_) {
            checked_->faults.push_back({where, what, pointer_});
            throw SkipObject{};
        }
        fail("design " + source_ + ": " + where + ": " + what);
    }

    // A whole number from lo to hi; JSON numbers are read whole before their range is checked.
    int integer(const json& o, const char* key, int fallback, const std::string& where,
                int lo = std::numeric_limits<int>::min(),
                int hi = std::numeric_limits<int>::max()) const {
        // Only an absent key takes the fallback, which is not checked against lo and hi. A key set
        // to null is a fault.
        if (!o.contains(key)) return fallback;
        const json& v = o.at(key);
        if (!v.is_number_integer())
            fault(where, std::string("\"") + key + "\" must be a whole number");
        if (!inRange(v, lo, hi))
            fault(where, std::string("\"") + key + "\" must be a whole number from " +
                             std::to_string(lo) + " to " + std::to_string(hi) + ", not " +
                             v.dump());
        // inRange has shown that the value lies within int, so neither step loses anything.
        return static_cast<int>(v.get<std::int64_t>());
    }

    // Unsigned numbers are compared as unsigned: 18446744073709551615 read as a signed 64-bit
    // number would come out as -1 and pass for a small coordinate. The tests of hi and lo against
    // 0 come before the casts, since a negative bound would turn into a huge unsigned one.
    static bool inRange(const json& v, std::int64_t lo, std::int64_t hi) {
        if (v.is_number_unsigned()) {
            std::uint64_t u = v.get<std::uint64_t>();
            return hi >= 0 && u <= static_cast<std::uint64_t>(hi) &&
                   (lo <= 0 || u >= static_cast<std::uint64_t>(lo));
        }
        std::int64_t n = v.get<std::int64_t>();
        return n >= lo && n <= hi;
    }

    // An absent key and an empty text give the same result; a caller that must tell them apart
    // asks contains() first.
    std::string text(const json& o, const char* key, const std::string& where) const {
        if (!o.contains(key)) return {};
        const json& v = o.at(key);
        if (!v.is_string()) fault(where, std::string("\"") + key + "\" must be a text");
        return v.get<std::string>();
    }

    bool flag(const json& o, const char* key, bool fallback, const std::string& where) const {
        if (!o.contains(key)) return fallback;
        const json& v = o.at(key);
        if (!v.is_boolean()) fault(where, std::string("\"") + key + "\" must be true or false");
        return v.get<bool>();
    }

    // A colour is a name or [r, g, b]; "transparent" clears the fill.
    void colour(Object& obj, const json& v, const std::string& where) const {
        const auto& named = namedColors();
        if (v.is_string()) {
            std::string s = v.get<std::string>();
            // Tested before the table of names, which does not hold it. The object's colour is
            // left as it was.
            if (sameName(s, "transparent")) {
                obj.setTransparent(true);
                return;
            }
            auto it = named.find(s);
            if (it == named.end()) fault(where, "unknown colour \"" + s + "\"");
            obj.setColor(it->second);
            return;
        }
        obj.setColor(rgb(v, where));
    }

    Color rgb(const json& v, const std::string& where) const {
        if (!v.is_array() || v.size() != 3) fault(where, "a colour must be a name or [r, g, b]");
        int c[3];
        for (int i = 0; i < 3; ++i) {
            // The range is checked before the parts are narrowed to 8 bits, where 256 would wrap
            // to 0. A part written as 1.0 is refused, as JSON reads it as a fraction.
            if (!v[i].is_number_integer() || !inRange(v[i], 0, 255))
                fault(where,
                      "colour parts must be whole numbers from 0 to 255, not " + v[i].dump());
            c[i] = static_cast<int>(v[i].get<std::int64_t>());
        }
        return {static_cast<std::uint8_t>(c[0]), static_cast<std::uint8_t>(c[1]),
                static_cast<std::uint8_t>(c[2])};
    }

    // Builds one object with all below it. Type, name and display come first because makeObject
    // needs them; keys that belong to some kinds only go through as<>(), which faults on the
    // others. A fault thrown here loses this object and its children, while faults already listed
    // for them stay.
    std::shared_ptr<Object> object(const json& o, const std::string& parentWhere, int depth) {
        if (!o.is_object()) fault(parentWhere, "an object must be a JSON object");
        // Bounds the recursion. The page is at depth 1 and each level of children adds 1, so an
        // object at depth kMaxDesignDepth is the last one taken.
        if (depth > kMaxDesignDepth)
            fault(parentWhere,
                  "objects are nested deeper than " + std::to_string(kMaxDesignDepth) + " levels");
        std::string typeName = text(o, "type", parentWhere);
        if (typeName.empty()) fault(parentWhere, "an object lacks its \"type\"");
        ObjectKind kind;
        try {
            kind = objectKindFromName(typeName);
        } catch (const Failure& f) {
            // Passed on as a fault so that a check can list the unknown type and read on; a plain
            // Failure would get past the loop over the children and end the whole reading.
            fault(parentWhere, f.what());
        }
        std::string name = text(o, "name", parentWhere);
        // One count serves all kinds, so no two made names share a number. Only objects without a
        // name raise it.
        if (name.empty()) name = "#" + std::string(kindName(kind)) + std::to_string(++unnamed_);
        // The path shown in messages, such as "Main.Page.OK" for an object OK on the page Page of
        // the form Main.
        std::string where = parentWhere + "." + name;
        FieldDisplay shown = FieldDisplay::Plain;
        if (o.contains("display")) shown = display(text(o, "display", where), where);
        auto obj = makeObject(kind, name, shown);
        // Called for its check alone: it faults when "display" stands on an object that is not a
        // field.
        if (o.contains("display")) as<FieldObject>(*obj, "display", where);
        obj->setRect({integer(o, "x", 0, where, -kMaxTwips, kMaxTwips),
                      integer(o, "y", 0, where, -kMaxTwips, kMaxTwips),
                      integer(o, "w", 0, where, -kMaxTwips, kMaxTwips),
                      integer(o, "h", 0, where, -kMaxTwips, kMaxTwips)});
        obj->setVisible(flag(o, "visible", true, where));
        obj->setEnabled(flag(o, "enabled", true, where));
        if (o.contains("color")) colour(*obj, o.at("color"), where);
        if (o.contains("frame")) obj->setFrame(frame(text(o, "frame", where), where));
        if (o.contains("grid"))
            as<TableFrame>(*obj, "grid", where).setGridColor(rgb(o.at("grid"), where));
        if (o.contains("font")) obj->setFont(font(o.at("font"), where));
        if (o.contains("text")) obj->setValue(Value(text(o, "text", where)));
        // Sets the same value as "text" above, so with both keys present "value" wins.
        if (o.contains("value")) obj->setValue(Value(text(o, "value", where)));
        // Either key sets both values; the one left out becomes the empty text.
        if (o.contains("checked") || o.contains("unchecked"))
            as<CheckBoxField>(*obj, "checked", where)
                .setCheckValues(text(o, "checked", where), text(o, "unchecked", where));
        if (o.contains("items")) {
            const json& items = o.at("items");
            if (!items.is_array()) fault(where, "\"items\" must be a list of texts");
            // Checked before the texts are copied, so an overlong list costs no memory here.
            if (items.size() > kMaxListItems)
                fault(where, "\"items\" holds " + std::to_string(items.size()) +
                                 " items; a list holds at most " + std::to_string(kMaxListItems));
            std::vector<std::string> list;
            for (const auto& i : items) {
                if (!i.is_string()) fault(where, "\"items\" must be a list of texts");
                list.push_back(i.get<std::string>());
            }
            as<ListObject>(*obj, "items", where).setItems(std::move(list));
        }
        if (o.contains("picture")) {
            std::string pic = text(o, "picture", where);
            if (pic.find('/') != std::string::npos || pic.find('\\') != std::string::npos ||
                pic.find("..") != std::string::npos)
                fault(where, "a picture is a plain file name in the pictures folder");
            as<BitmapObject>(*obj, "picture", where).setPicture(pic);
        }
        // A table frame takes "table" as its own name of a table. Elsewhere "table" and "field"
        // form one binding, the absent one passed as empty text, and the message names "field"
        // when both are there.
        if (auto* frame = dynamic_cast<TableFrame*>(obj.get()); frame && o.contains("table"))
            frame->setTableName(text(o, "table", where));
        else if (o.contains("table") || o.contains("field"))
            as<FieldObject>(*obj, o.contains("field") ? "field" : "table", where)
                .setBinding(text(o, "table", where), text(o, "field", where));
        if (o.contains("children")) {
            const json& kids = o.at("children");
            if (!kids.is_array()) fault(where, "\"children\" must be a list of objects");
            // Kept because a fault deep in a child leaves pointer_ at that depth. Each turn builds
            // the pointer anew from this copy, as in "/page/children/2", and the line after the
            // loop puts it back for the keys still to be read.
            const std::string at = pointer_;
            for (std::size_t i = 0; i < kids.size(); ++i) {
                pointer_ = at + "/children/" + std::to_string(i);
                try {
                    // A child joins the tree only when it is complete, so a faulty one leaves no
                    // half-built object behind.
                    obj->add(object(kids[i], where, depth + 1));
                } catch (const SkipObject&) {
                    // Listed; the siblings are read on.
                }
            }
            pointer_ = at;
        }
        // Must follow the children, since each name is looked up among those already added.
        if (o.contains("tabOrder")) obj->setTabOrder(tabOrder(o.at("tabOrder"), *obj, where));
        // An unknown key throws only when faults are raised. In a check it is listed, with a
        // pointer to the key itself, and the object is kept.
        for (const auto& [key, _] : o.items()) {
            if (known(key)) continue;
            if (!checked_) fault(where, "unknown key \"" + key + "\"");
            checked_->faults.push_back(
                {where, "unknown key \"" + key + "\"", pointer_ + "/" + pointerKey(key)});
        }
        // Links the finished object, by its address, to its place in the document.
        if (checked_) checked_->pointers[obj.get()] = pointer_;
        return obj;
    }

    // A key that object() learns to read must be added here too, or it is reported as unknown.
    // "comment" is accepted but not read. Case counts: "Type" is not known.
    static bool known(const std::string& key) {
        static const char* keys[] = {
            "type",      "name",  "x",       "y",     "w",     "h",        "visible",  "enabled",
            "color",     "frame", "grid",    "font",  "text",  "value",    "display",  "checked",
            "unchecked", "items", "picture", "table", "field", "tabOrder", "children", "comment"};
        for (const char* k : keys)
            if (key == k) return true;
        return false;
    }

    // The names of children that Tab visits first: each once, each a child.
    std::vector<std::string> tabOrder(const json& v, const Object& obj,
                                      const std::string& where) const {
        if (!v.is_array()) fault(where, "\"tabOrder\" must be a list of names");
        std::vector<std::string> names;
        for (const auto& n : v) {
            if (!n.is_string()) fault(where, "\"tabOrder\" must be a list of names");
            const std::string name = n.get<std::string>();
            if (!obj.findChild(name))
                fault(where, "\"tabOrder\" names \"" + name + "\", which it does not hold");
            // Compared by sameName, as names are elsewhere, rather than by exact spelling.
            // Children that are not named are no fault.
            for (const std::string& seen : names)
                if (sameName(seen, name)) fault(where, "\"tabOrder\" names \"" + name + "\" twice");
            names.push_back(name);
        }
        return names;
    }

    // The object as the kind a key belongs to; a fault for any other kind.
    template <class T>
    T& as(Object& obj, const char* key, const std::string& where) const {
        // T must supply kWhat, the words the message uses for the kinds that take the key.
        if (auto* t = dynamic_cast<T*>(&obj)) return *t;
        fault(where, std::string("\"") + key + "\" belongs to " + T::kWhat + ", not to a " +
                         kindName(obj.kind()));
    }

    FrameStyle frame(const std::string& s, const std::string& where) const {
        // An empty text is a fault here, unlike a window's "frame" in build(), where it means
        // normal.
        if (sameName(s, "none")) return FrameStyle::None;
        if (sameName(s, "single")) return FrameStyle::Single;
        if (sameName(s, "inside3d")) return FrameStyle::Inside3D;
        if (sameName(s, "outside3d")) return FrameStyle::Outside3D;
        fault(where, "unknown frame style \"" + s + "\"");
    }

    FieldDisplay display(const std::string& s, const std::string& where) const {
        if (sameName(s, "plain")) return FieldDisplay::Plain;
        if (sameName(s, "checkbox")) return FieldDisplay::CheckBox;
        if (sameName(s, "dropdown")) return FieldDisplay::DropDown;
        if (sameName(s, "list")) return FieldDisplay::ListBox;
        fault(where, "unknown field display \"" + s + "\"");
    }

    // Parts left out keep the defaults of Font for family and size, and false for bold and italic.
    Font font(const json& f, const std::string& where) const {
        if (!f.is_object()) fault(where, "\"font\" must be an object");
        Font out;
        if (f.contains("family")) out.family = text(f, "family", where);
        out.size = integer(f, "size", out.size, where);
        out.bold = flag(f, "bold", false, where);
        out.italic = flag(f, "italic", false, where);
        return out;
    }

    // Reads the form, then the window, then the page. No fault thrown here or by the page object
    // itself is caught on the way, so it costs the whole design; faults of objects below the page
    // cost only those objects.
    Design build(const json& doc) {
        if (!doc.is_object()) fault("the file", "a design must be a JSON object");
        Design d;
        // Records each top-level key, known or not. A text is kept as it stands and anything else
        // as no text: a "title" of "A" is stored as "A", while "page" is stored without one.
        for (const auto& [key, value] : doc.items())
            d.values[key] =
                DesignValue(value.is_string() ? std::optional<std::string>(value.get<std::string>())
                                              : std::nullopt);
        d.title = text(doc, "title", "the form");
        if (d.title.empty()) fault("the form", "a design needs a \"title\"");
        std::string formName = text(doc, "name", "the form");
        // The title is required, so the form always ends up with a name.
        if (formName.empty()) formName = d.title;
        if (doc.contains("window")) {
            // Faults in this block then point to "/window"; the pointer is cleared after it so
            // that a missing page is reported against the document as a whole.
            pointer_ = "/window";
            const json& w = doc.at("window");
            if (!w.is_object()) fault("the window", "\"window\" must be an object");
            std::string frameName = text(w, "frame", "the window");
            if (frameName.empty() || sameName(frameName, "normal"))
                d.style.frame = WindowFrame::Normal;
            else if (sameName(frameName, "dialog"))
                d.style.frame = WindowFrame::Dialog;
            else if (sameName(frameName, "none"))
                d.style.frame = WindowFrame::None;
            else
                fault("the window", "unknown window frame \"" + frameName + "\"");
            d.style.titleBar = flag(w, "titleBar", true, "the window");
            d.style.modal = flag(w, "modal", false, "the window");
            d.window.x = integer(w, "x", 600, "the window", -kMaxTwips, kMaxTwips);
            d.window.y = integer(w, "y", 600, "the window", -kMaxTwips, kMaxTwips);
            d.shown = flag(w, "shown", true, "the window");
        } else {
            // The same defaults as the fallbacks above; change both together.
            d.window.x = 600;
            d.window.y = 600;
        }
        pointer_ = "";
        if (!doc.contains("page")) fault("the form", "a design needs a \"page\"");
        pointer_ = "/page";
        // A copy, because the two defaults below are written into it and the document is const.
        // They let a page leave out "type", which object() requires, and keep it from getting a
        // numbered name.
        json page = doc.at("page");
        if (!page.is_object()) fault("the page", "\"page\" must be an object");
        if (!page.contains("type")) page["type"] = "page";
        if (!page.contains("name")) page["name"] = "Page";
        auto root = makeObject(ObjectKind::Form, formName);
        auto pageObj = object(page, formName, 1);
        if (!sameName(text(page, "type", "the page"), "page"))
            fault("the page", "the page must be of type \"page\"");
        // The root covers just the page's size, from 0, 0. The page keeps its own x and y within
        // it.
        root->setRect({0, 0, pageObj->rect().w, pageObj->rect().h});
        root->setTransparent(true);
        root->add(pageObj);
        d.window.w = pageObj->rect().w;
        // The window's height takes in the title bar: a page 3000 high gives 3000 without one and
        // 3000 + kTitleBarTwips with one.
        d.window.h = pageObj->rect().h + (d.style.titleBar ? kTitleBarTwips : 0);
        d.root = root;
        return d;
    }

  private:
    std::string source_;
    int unnamed_ = 0;
    // Null when the first fault is to be raised; otherwise the list that faults and pointers go
    // to.
    CheckedDesign* checked_;
    std::string pointer_;  // of the value being read
};

// An empty file is no failure here: it gives an empty text, and the parser judges that.
std::string readDesignText(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in) fail("design " + file.string() + ": the file cannot be read");
    std::stringstream buf;
    buf << in.rdbuf();
    return buf.str();
}

}  // namespace

// The source only names the design in messages; nothing is read from it.
Design buildDesign(const nlohmann::json& design, const std::string& source) {
    return Builder(source).build(design);
}

Design loadDesign(const std::filesystem::path& file) {
    return Builder(file.string()).build(parseJson(readDesignText(file), "design " + file.string()));
}

// A file that cannot be read comes back as a single listed fault with an empty pointer, not as a
// Failure.
CheckedDesign checkDesign(const std::filesystem::path& file) {
    std::string text;
    try {
        text = readDesignText(file);
    } catch (const Failure& f) {
        CheckedDesign checked;
        checked.faults.push_back({"the file", f.what(), ""});
        return checked;
    }
    return checkDesignText(text, file);
}

// Parses and builds while listing faults. The design is set only when build() finishes, so a
// result may hold both a design and faults, and a caller must look at the list even when there is
// a design.
CheckedDesign checkDesignText(const std::string& text, const std::filesystem::path& file) {
    CheckedDesign checked;
    json doc;
    try {
        doc = parseJson(text, "design " + file.string());
    } catch (const Failure& f) {
        checked.faults.push_back({"the file", f.what(), ""});
        return checked;
    }
    Builder builder(file.string(), &checked);
    try {
        checked.design = builder.build(doc);
    } catch (const SkipObject&) {
        // The form itself is at fault: listed, with nothing to build.
    } catch (const Failure& f) {
        // A Failure that did not come through fault() is not caught for each child, so it ends the
        // reading here; the faults listed before it are kept.
        checked.faults.push_back({"the file", f.what(), ""});
    }
    // Objects built before the form failed went with it.
    if (!checked.design) checked.pointers.clear();
    return checked;
}

// The table is made at the first call and lives to the end of the program, so the reference and
// iterators into it stay valid.
const std::map<std::string, Color, NameLess>& namedColors() {
    static const std::map<std::string, Color, NameLess> named = {
        {"gray", Gray},         {"grey", Gray},       {"white", White},       {"black", Black},
        {"yellow", Yellow},     {"cyan", Cyan},       {"darkgray", DarkGray}, {"red", {255, 0, 0}},
        {"green", {0, 128, 0}}, {"blue", {0, 0, 255}}};
    return named;
}

}  // namespace quen
