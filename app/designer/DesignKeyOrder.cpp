/*
 * Reads a JSON schema into lists of property names and hands out the list that fits an object's
 * type and display. The schema is parsed as ordered_json, since plain json would sort the keys and
 * lose the order wanted here. A missing definition or property list fails during construction, so
 * a lookup later has no error to report.
 */
#include "app/designer/DesignKeyOrder.h"

#include <cctype>
#include <fstream>

#include "host/core/Failure.h"

namespace quen {

namespace {

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::vector<std::string> keysOf(const nlohmann::ordered_json& definition, const char* what) {
    if (!definition.is_object() || !definition.contains("properties") ||
        !definition.at("properties").is_object())
        fail(std::string("the design schema lists no properties of ") + what);
    std::vector<std::string> keys;
    for (const auto& [key, _] : definition.at("properties").items()) keys.push_back(key);
    return keys;
}

}  // namespace

DesignKeyOrder DesignKeyOrder::fromFile(const std::filesystem::path& schema) {
    std::ifstream in(schema);
    if (!in) fail("design schema " + schema.string() + ": the file cannot be read");
    try {
        return DesignKeyOrder(nlohmann::ordered_json::parse(in));
    } catch (const nlohmann::json::exception& e) {
        // A failure thrown from this handler is not caught by the one below it, so the file is
        // named once.
        fail("design schema " + schema.string() + ": not valid JSON: " + e.what());
    } catch (const Failure& f) {
        fail("design schema " + schema.string() + ": " + f.what());
    }
}

DesignKeyOrder::DesignKeyOrder(const nlohmann::ordered_json& schema) {
    if (!schema.is_object() || !schema.contains("definitions"))
        fail("the design schema has no definitions");
    const auto& defs = schema.at("definitions");
    auto definition = [&](const char* name) -> const nlohmann::ordered_json& {
        if (!defs.contains(name)) fail(std::string("the design schema lacks \"") + name + "\"");
        return defs.at(name);
    };
    form_ = keysOf(schema, "the form");
    window_ = keysOf(definition("window"), "the window");
    font_ = keysOf(definition("font"), "a font");
    page_ = keysOf(definition("page"), "the page");
    // Each kind's definition is named after it: boxObject, tableFrameObject, ...
    for (const auto& [name, def] : defs.items()) {
        const std::string suffix = "Object";
        // "boxObject" is filed under "box"; a definition called just "Object" would leave an empty
        // kind and is passed over.
        if (name.size() <= suffix.size() || !name.ends_with(suffix)) continue;
        std::vector<std::string> keys = keysOf(def, name.c_str());
        // Kept out of kinds_ because a check box is no type of its own but a field with a certain
        // display.
        if (name == "checkBoxFieldObject")
            checkBox_ = std::move(keys);
        else
            kinds_[lower(name.substr(0, name.size() - suffix.size()))] = std::move(keys);
    }
    if (kinds_.empty()) fail("the design schema defines no kinds of object");
}

const std::vector<std::string>& DesignKeyOrder::object(std::string_view type,
                                                       std::string_view display) const {
    const std::string kind = lower(type);
    // Type "Field" with display "CheckBox" lands here; when the schema has no list for check
    // boxes, the field's own list is used.
    if (kind == "field" && lower(display) == "checkbox" && !checkBox_.empty()) return checkBox_;
    if (kind == "page") return page_;
    auto it = kinds_.find(kind);
    return it == kinds_.end() ? page_ : it->second;
}

}  // namespace quen
