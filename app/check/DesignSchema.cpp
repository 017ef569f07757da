/*
 * Checks a parsed design against a draft-07 JSON Schema and words each fault for the person who
 * wrote the design. The constructor loads and compiles the schema once; each check then runs the
 * validator, sorts its errors by kind, and walks the schema document again beside the design to
 * find the titles, ranges and lists that the messages quote. The validator thus decides that
 * something is wrong, and the document decides how it is said. Both live in Rules, which refers to
 * schema nodes by address, so the document must stay unchanged once loaded. A check also fills the
 * cache of compiled conditions without a lock, so checks on one instance must not overlap.
 */
#include "app/check/DesignSchema.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <valijson/adapters/nlohmann_json_adapter.hpp>
#include <valijson/schema.hpp>
#include <valijson/schema_parser.hpp>
#include <valijson/validation_results.hpp>
#include <valijson/validator.hpp>

#include "host/core/Failure.h"
#include "host/tables/Json.h"

namespace quen {

namespace {

using nlohmann::json;
using Adapter = valijson::adapters::NlohmannJsonAdapter;
// A value's place in the design, one reference token a step.
using Path = std::vector<std::string>;

// Draft 7 has to be named here, since the parser heeds "if", "then" and "else" only from that
// draft on. Throws when the node cannot be used as a schema; the constructor and check turn that
// into a failure naming the file.
void compile(const json& node, valijson::Schema& into) {
    valijson::SchemaParser parser(valijson::SchemaParser::kDraft7);
    Adapter adapter(node);
    parser.populateSchema(adapter, into);
}

// Built through json_pointer so that a key with a slash or tilde is escaped: the path {"a/b", "0"}
// gives "/a~1b/0". faults parses such pointers again to find the object in its copy.
std::string pointerOf(const Path& path) {
    json::json_pointer pointer;
    for (const auto& token : path) pointer /= token;
    return pointer.to_string();
}

// The validator names each step of its context "[token]" after a first "<root>".
Path pathOf(const std::vector<std::string>& context) {
    Path path;
    // Starts at 1 to skip the root, and takes off the outermost brackets only: "[page]" becomes
    // "page", "[0]" becomes "0", and a key with brackets of its own keeps them.
    for (std::size_t i = 1; i < context.size(); ++i)
        path.push_back(context[i].size() >= 2 ? context[i].substr(1, context[i].size() - 2)
                                              : context[i]);
    return path;
}

// One step down by a token, or null when there is nothing there. The same token "0" is a key in an
// object and an index in an array.
const json* child(const json& value, const std::string& token) {
    if (value.is_object()) {
        auto it = value.find(token);
        return it == value.end() ? nullptr : &*it;
    }
    if (value.is_array() && !token.empty() &&
        token.find_first_not_of("0123456789") == std::string::npos) {
        // The digits test above is needed because stoul would read "12x" as 12 and throw on a
        // word.
        std::size_t index = std::stoul(token);
        return index < value.size() ? &value[index] : nullptr;
    }
    return nullptr;
}

// An empty path gives the design itself; the first step that leads nowhere ends the walk with
// null.
const json* valueAt(const json& design, const Path& path) {
    const json* value = &design;
    for (const auto& token : path)
        if (!(value = child(*value, token))) return nullptr;
    return value;
}

// Lets a title or a pattern's message stand in the middle of a sentence. Changes ASCII capitals
// only.
std::string lowerFirst(std::string s) {
    if (!s.empty() && s[0] >= 'A' && s[0] <= 'Z') s[0] = static_cast<char>(s[0] - 'A' + 'a');
    return s;
}

// Looks for small vowels only, so callers pass the noun through lowerFirst first.
std::string withArticle(const std::string& noun) {
    bool vowel = !noun.empty() && std::string("aeiou").find(noun[0]) != std::string::npos;
    return (vowel ? "an " : "a ") + noun;
}

// Whether the node takes no keys beyond those it lists.
bool closed(const json& node) {
    // Only a literal false closes a node. Without the keyword, or with a schema in its place,
    // further keys may be allowed.
    auto it = node.find("additionalProperties");
    return it != node.end() && it->is_boolean() && !it->get<bool>();
}

// Empty also when "type" is a list of types, in which case describe goes on to the reference or to
// "any value".
std::string typeOf(const json& node) {
    auto it = node.find("type");
    return it != node.end() && it->is_string() ? it->get<std::string>() : "";
}

std::string titleOf(const json& node) {
    auto it = node.find("title");
    return it != node.end() && it->is_string() ? it->get<std::string>() : "";
}

// A value as a message quotes it: containers by what they are, others as written.
std::string shown(const json& value) {
    if (value.is_object()) return "an object";
    if (value.is_array()) return "a list";
    // dump leaves the quotes on a text, so "5" and 5 look different in a message. A longer text is
    // cut to 57 bytes and three dots, 60 in all.
    std::string text = value.dump();
    return text.size() > 60 ? text.substr(0, 57) + "..." : text;
}

// Begins with a space so that it can follow a noun directly: limits 0 and 255 give " from 0 to
// 255", and no limits give nothing.
std::string range(const json& node) {
    const bool lo = node.contains("minimum"), hi = node.contains("maximum");
    if (lo && hi) return " from " + node["minimum"].dump() + " to " + node["maximum"].dump();
    if (lo) return " of at least " + node["minimum"].dump();
    if (hi) return " of at most " + node["maximum"].dump();
    return "";
}

// The last separator replaces the comma before the final part: a, b and c with " or " give "a, b
// or c". A single part stands alone.
std::string joined(const std::vector<std::string>& parts, const std::string& last) {
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i)
        out += (i == 0 ? "" : i + 1 == parts.size() ? last : ", ") + parts[i];
    return out;
}

// Decides what faults does with an error: a Wrapper is dropped, an UnknownKey is recorded and
// taken out of the copy, and Missing and Value count in the first pass only.
enum class Report { Wrapper, UnknownKey, Missing, Value };

// What an error of the validator says; the key it names, for the two that name one.
Report classify(const std::string& description, std::string& key) {
    // Takes everything from the first quote at or after from to the last one in the text, so a key
    // such as it's comes out whole. With fewer than two quotes the key is empty.
    auto quoted = [&](std::size_t from) {
        std::size_t open = description.find('\'', from);
        std::size_t close = description.rfind('\'');
        key = open < close ? description.substr(open + 1, close - open - 1) : "";
    };
    if (description.starts_with("Object contains a property that could not be validated")) {
        quoted(description.find(": '"));
        return Report::UnknownKey;
    }
    if (description.starts_with("Missing required property")) {
        quoted(0);
        return Report::Missing;
    }
    // Those that only pass on what went wrong inside.
    if (description.starts_with("Failed to validate against") ||
        description.starts_with("Failed to validate item") ||
        description.starts_with("Cannot validate item"))
        return Report::Wrapper;
    // Whatever wording is not recognised counts as a fault of the value, so that it is still
    // reported.
    return Report::Value;
}

}  // namespace

// Keeps the schema both as JSON, for wording messages, and compiled, for validating. The node
// pointers its methods pass around, and the keys of conditions, point into document.
struct DesignSchema::Rules {
    json document;
    valijson::Schema schema;
    // Each "if" of the schema, compiled when first met, to follow the branch a value takes.
    mutable std::map<const json*, std::unique_ptr<valijson::Schema>> conditions;

    // Follows references within the document only: "#/definitions/colour" leads to that definition
    // and "#" to the whole document. Null means that there is no reference, or none that can be
    // followed, and callers then go by the node itself.
    const json* resolve(const json& node) const {
        auto ref = node.find("$ref");
        if (ref == node.end() || !ref->is_string()) return nullptr;
        const std::string target = ref->get<std::string>();
        if (!target.starts_with("#")) return nullptr;
        try {
            json::json_pointer pointer(target.substr(1));
            return document.contains(pointer) ? &document.at(pointer) : nullptr;
        } catch (const json::exception&) {
            return nullptr;
        }
    }

    bool holds(const json& condition, const json& value) const {
        // The key is the node's address, so each condition is compiled once however many values it
        // is tried on.
        auto [at, added] = conditions.try_emplace(&condition);
        if (added) {
            // Compiled beside the schema's definitions, which its references may name.
            json alone = {{"allOf", json::array({condition})}};
            if (auto defs = document.find("definitions"); defs != document.end())
                alone["definitions"] = *defs;
            at->second = std::make_unique<valijson::Schema>();
            compile(alone, *at->second);
        }
        valijson::Validator validator;
        Adapter adapter(value);
        return validator.validate(*at->second, adapter, nullptr);
    }

    // The node and every node that applies with it to the value: through references, the
    // members of allOf, anyOf and oneOf, and the branch of each if that the value takes.
    void expand(const json& node, const json& value, std::vector<const json*>& out) const {
        // The search in out ends the recursion when references lead back to a node already taken.
        // Schemas that are plain true or false carry nothing to quote and are passed over.
        if (!node.is_object() || std::find(out.begin(), out.end(), &node) != out.end()) return;
        // Added before its reference and its branches, so that a title on the property itself is
        // found before that of the definition it refers to.
        out.push_back(&node);
        if (const json* target = resolve(node)) expand(*target, value, out);
        for (const char* group : {"allOf", "anyOf", "oneOf"})
            if (auto it = node.find(group); it != node.end() && it->is_array())
                for (const auto& member : *it) expand(member, value, out);
        // Unlike the groups above, whose members all go in whether or not they accept the value,
        // only the branch chosen by this value is followed.
        if (auto condition = node.find("if"); condition != node.end()) {
            const char* branch = holds(*condition, value) ? "then" : "else";
            if (auto it = node.find(branch); it != node.end()) expand(*it, value, out);
        }
    }

    // The nodes that apply to the value at path, the value's own property node first.
    std::vector<const json*> nodesAt(const json& design, const Path& path) const {
        // Goes down schema and design together. For {"children", "0"} it takes the nodes of the
        // root, then those under "children", then those of its items.
        std::vector<const json*> nodes;
        expand(document, design, nodes);
        const json* value = &design;
        for (const auto& token : path) {
            const json* next = child(*value, token);
            if (!next) return {};
            // A fresh list for each step, because expand skips nodes already listed and a
            // recursive schema applies the same node again at a deeper level.
            std::vector<const json*> inner;
            for (const json* n : nodes) {
                if (value->is_object()) {
                    auto props = n->find("properties");
                    if (props != n->end() && props->contains(token))
                        expand((*props)[token], *next, inner);
                    else if (auto more = n->find("additionalProperties"); more != n->end())
                        expand(*more, *next, inner);
                } else if (auto items = n->find("items"); items != n->end()) {
                    expand(*items, *next, inner);
                }
            }
            nodes = std::move(inner);
            value = next;
        }
        return nodes;
    }

    // What a node asks of a value, as the end of "... must be".
    std::string describe(const json& node) const {
        // Alternatives come first, then an enum, then the type, and a reference only when the node
        // itself has told nothing. A node with several of these is described by the first.
        for (const char* group : {"anyOf", "oneOf"})
            if (auto it = node.find(group); it != node.end() && it->is_array()) {
                // A list of names beside the pattern that takes them in any letter case.
                bool names = false;
                for (const auto& m : *it) names = names || m.contains("enum");
                std::vector<std::string> parts;
                for (const auto& m : *it) {
                    if (names && m.contains("pattern") && !m.contains("enum")) continue;
                    parts.push_back(describe(m) +
                                    (m.contains("enum") ? " in any letter case" : ""));
                }
                // A whole number of at least 0 beside a boolean reads "a whole number of at least
                // 0, or true or false".
                return joined(parts, ", or ");
            }
        if (auto values = node.find("enum"); values != node.end()) {
            std::vector<std::string> parts;
            for (const auto& v : *values) parts.push_back(v.dump());
            return parts.size() == 1 ? parts.front() : "one of " + joined(parts, " or ");
        }
        const std::string type = typeOf(node);
        if (type == "integer") return "a whole number" + range(node);
        if (type == "number") return "a number" + range(node);
        if (type == "boolean") return "true or false";
        if (type == "object") return "an object";
        if (type == "string")
            return node.value("minLength", 0) > 0 ? "a text that is not empty" : "a text";
        if (type == "array") {
            // The count is given only when both limits are equal. The defaults 0 and -1 differ, so
            // a missing maxItems never passes for a fixed length. Three integers from 0 to 255
            // read "a list of 3 whole numbers from 0 to 255".
            std::string count;
            if (node.contains("minItems") &&
                node.value("minItems", 0) == node.value("maxItems", -1))
                count = node["minItems"].dump() + " ";
            return "a list of " + count + plural(node.contains("items") ? node["items"] : json());
        }
        if (const json* target = resolve(node)) return describe(*target);
        return "any value";
    }

    // Follows a reference before looking at the node's own type. An array without "items" passes
    // null here, which ends as "values".
    std::string plural(const json& node) const {
        if (const json* target = resolve(node)) return plural(*target);
        const std::string type = node.is_object() ? typeOf(node) : "";
        if (type == "integer") return "whole numbers" + range(node);
        if (type == "string") return "texts";
        if (type == "object") return "objects";
        return "values";
    }

    // The value at path as a message names it: by its key and the title the schema gives it.
    std::string subject(const json& design, const Path& path) const {
        if (path.empty()) return "the design";
        Path parent(path.begin(), path.end() - 1);
        const json* container = valueAt(design, parent);
        // Items are counted from 1 for the reader: index 2 is "item 3 of" whatever the list is
        // called. Lists in lists recurse until a parent is no array or the path is empty.
        if (container && container->is_array())
            return "item " + std::to_string(std::stoul(path.back()) + 1) + " of " +
                   subject(design, parent);
        for (const json* n : nodesAt(design, path))
            if (std::string title = titleOf(*n); !title.empty())
                return "the " + lowerFirst(title) + " \"" + path.back() + "\"";
        return "\"" + path.back() + "\"";
    }

    // The object at path as a message names it, by the title of the node that holds key in
    // the list named by rule.
    std::string thing(const json& design, const Path& path, const std::string& key,
                      bool required) const {
        // A missing key is blamed on the titled node that requires it, an unknown one on the first
        // titled node that is closed. Several nodes can apply to one object, so the first title
        // alone could name the wrong one.
        for (const json* n : nodesAt(design, path)) {
            std::string title = titleOf(*n);
            if (title.empty()) continue;
            if (required) {
                auto list = n->find("required");
                if (list != n->end() && std::find(list->begin(), list->end(), key) != list->end())
                    return withArticle(lowerFirst(title));
            } else if (closed(*n)) {
                return withArticle(lowerFirst(title));
            }
        }
        return required ? "the object" : "this object";
    }

    std::string valueFault(const json& design, const Path& path,
                           const std::vector<std::string>& descriptions) const {
        const json* value = valueAt(design, path);
        std::vector<const json*> nodes = nodesAt(design, path);
        // With no node to describe the value, the validator's own words are used. descriptions is
        // never empty, as faults makes an entry only to add to it.
        if (!value || nodes.empty()) return descriptions.front();
        bool pattern = false;
        for (const auto& d : descriptions)
            pattern = pattern || d.starts_with("Failed to match regex");
        // A schema's own message is used only if a pattern failed; a value of the wrong type is
        // described instead. "A name starts with a letter." becomes `the name "name" is "9a", but
        // a name starts with a letter`.
        for (const json* n : nodes)
            if (auto said = n->find("patternErrorMessage"); pattern && said != n->end()) {
                std::string text = said->get<std::string>();
                if (text.ends_with(".")) text.pop_back();
                return subject(design, path) + " is " + shown(*value) + ", but " + lowerFirst(text);
            }
        // The front node is the property's own, so its limits are the ones quoted, as in `the
        // width "width" must be a whole number of at least 1, not "wide"`.
        return subject(design, path) + " must be " + describe(*nodes.front()) + ", not " +
               shown(*value);
    }

    std::vector<SchemaFault> faults(const json& design) const;

    // Tells a misplaced key from an unknown one by searching the closed, titled definitions for
    // it: `"radius" belongs to a circle, not to a box`. Definitions worded the same as the object
    // at hand are left out, or the message would contradict itself.
    std::string unknownKey(const json& design, const Path& path, const std::string& key) const {
        const std::string on = thing(design, path, key, false);
        std::vector<std::string> owners;
        if (auto defs = document.find("definitions"); defs != document.end())
            for (const auto& [name, def] : defs->items()) {
                std::string title = titleOf(def);
                auto props = def.find("properties");
                if (!title.empty() && closed(def) && props != def.end() && props->contains(key) &&
                    withArticle(lowerFirst(title)) != on)
                    owners.push_back(withArticle(lowerFirst(title)));
            }
        if (owners.empty()) return "unknown key \"" + key + "\" on " + on;
        return "\"" + key + "\" belongs to " + joined(owners, " or ") + ", not to " + on;
    }
};

DesignSchema::DesignSchema(const std::filesystem::path& file)
    : file_(file), rules_(std::make_unique<Rules>()) {
    const std::string named = "the design schema " + file.string();
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec))
        fail(named + " cannot be read: " +
             (std::filesystem::exists(file, ec) ? "it is not a file" : "there is no such file"));
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    // Catches a file that would not open. An empty file gets past this and reaches parseJson as
    // empty text.
    if (!in) fail(named + " cannot be read");
    // Held to the nesting limit before the validator, which recurses, ever sees it.
    rules_->document = parseJson(text.str(), named);
    const json& doc = rules_->document;
    // A document that is no object gets the end iterator and so the same refusal as one without
    // "$schema".
    auto draft = doc.is_object() ? doc.find("$schema") : doc.end();
    if (draft == doc.end() || !draft->is_string() ||
        draft->get<std::string>().find("draft-07") == std::string::npos)
        fail(named + " is not a draft-07 JSON Schema (its \"$schema\" names another)");
    try {
        compile(doc, rules_->schema);
    } catch (const std::exception& e) {
        fail(named + " cannot be used: " + e.what());
    }
}

// Defined here because unique_ptr can only destroy Rules where the type is complete.
DesignSchema::~DesignSchema() = default;

std::vector<SchemaFault> DesignSchema::Rules::faults(const json& design) const {
    // Holds one message for each pointer. Missing and unknown keys overwrite what is there, while
    // a value's fault is added only where nothing stands yet.
    std::map<std::string, std::string> found;  // by pointer
    // Keyed by path rather than pointer so that a value comes directly before those inside it. As
    // text, "/a-b" would sort between "/a" and "/a/0" and break the comparison with the next entry
    // below.
    std::map<Path, std::vector<std::string>> values;
    // The validator names one unknown key of an object at a time: each is taken out of a
    // copy as it is found, and the copy checked again, until none is left.
    json work = design;
    for (bool first = true;; first = false) {
        valijson::ValidationResults results;
        valijson::Validator validator;
        Adapter adapter(work);
        if (validator.validate(schema, adapter, &results)) break;
        std::vector<std::pair<Path, std::string>> unknown;
        for (const auto& error : results) {
            std::string key;
            Path path = pathOf(error.context);
            switch (classify(error.description, key)) {
                case Report::UnknownKey:
                    unknown.emplace_back(path, key);
                    break;
                case Report::Missing:
                    // Placed at the object, since the key itself has no place in the design.
                    if (first)
                        found[pointerOf(path)] =
                            thing(work, path, key, true) + " needs a \"" + key + "\"";
                    break;
                case Report::Value:
                    // Later passes would report the same values again, and from a copy that has
                    // lost keys.
                    if (first) values[path].push_back(error.description);
                    break;
                case Report::Wrapper:
                    break;
            }
        }
        bool removed = false;
        for (const auto& [path, key] : unknown) {
            Path at = path;
            at.push_back(key);
            // Every message is worded before anything is erased: thing looks the object up in
            // work, where a key taken out could change which branch of an "if" applies.
            found[pointerOf(at)] = unknownKey(work, path, key);
        }
        // A key may be reported twice, or its object may have gone with an outer key, hence the
        // tests. The erase stands before the "or" so that it runs even when removed is already
        // true.
        for (const auto& [path, key] : unknown)
            if (json::json_pointer at(pointerOf(path));
                work.contains(at) && work.at(at).is_object())
                removed = work.at(at).erase(key) > 0 || removed;
        // Without an erased key the next pass would find the same errors, and the loop would not
        // end.
        if (!removed) break;
    }
    // A value is blamed where its fault lies deepest: a colour part rather than the colour
    // that the other branch, a name, would have taken.
    for (auto it = values.begin(); it != values.end(); ++it) {
        // Looking at one neighbour is enough, as the deeper paths follow at once. Of {"fill"} and
        // {"fill", "0"} only the second is reported.
        auto next = std::next(it);
        bool deeper = next != values.end() && next->first.size() > it->first.size() &&
                      std::equal(it->first.begin(), it->first.end(), next->first.begin());
        if (!deeper)
            found.try_emplace(pointerOf(it->first), valueFault(design, it->first, it->second));
    }
    std::vector<SchemaFault> out;
    // The order is that of the pointers as text, so "/children/10" comes before "/children/2".
    for (auto& [pointer, message] : found) out.push_back({pointer, std::move(message)});
    return out;
}

// Leaves the design as it was, since keys are removed from a copy; a design that passes gives an
// empty list. No return follows the handler, which relies on fail not coming back.
std::vector<SchemaFault> DesignSchema::check(const json& design) const {
    // The validator compiles a pattern when it first meets it.
    try {
        return rules_->faults(design);
    } catch (const std::exception& e) {
        fail("the design schema " + file_.string() + " cannot be used: " + e.what());
    }
}

}  // namespace quen
