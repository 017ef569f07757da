/*
 * Writes a design as text by walking it recursively and appending to one string, and parses such
 * text back. The page and its descendants go through object() and child(), which start a line for
 * each child; other values go through inline_() and stay on one line. At each level ordered()
 * settles the sequence of keys from the schema's lists, so the order they had in memory matters
 * only for keys the lists lack.
 */
#include "app/designer/DesignWriter.h"

#include <algorithm>
#include <cmath>

#include "app/designer/DesignKeyOrder.h"
#include "host/tables/Json.h"

namespace quen {

namespace {

using nlohmann::ordered_json;

// Holds references to the key order and the output string, so both must outlive it; writeDesign()
// uses one for a single call.
class Writer {
  public:
    Writer(const DesignKeyOrder& order, std::string& out) : order_(order), out_(out) {}

    void form(const ordered_json& design) {
        if (!design.is_object()) {
            inline_(design, nullptr);
            out_ += '\n';
            return;
        }
        out_ += "{\n";
        bool first = true;
        for (const std::string& key : ordered(design, order_.form())) {
            if (!first) out_ += ",\n";
            first = false;
            out_ += "  ";
            string(key);
            out_ += ": ";
            const ordered_json& v = design.at(key);
            if (key == "page" && v.is_object())
                object(v, order_.page(), 2);
            else
                inline_(v, key == "window" ? &order_.window() : nullptr);
        }
        // Commas and line breaks are written before a key, not after it, so the last key's line is
        // still open here. A form without keys becomes "{", "}" on two lines.
        out_ += first ? "}\n" : "\n}\n";
    }

  private:
    // The object's own keys on this line, its children below it, each on lines of its own.
    void object(const ordered_json& o, const std::vector<std::string>& keys, int indent) {
        out_ += '{';
        bool first = true;
        for (const std::string& key : ordered(o, keys)) {
            // Held back until the other keys are written, wherever the schema lists it, so that
            // the object's own keys stay together on its line.
            if (key == "children") continue;
            if (!first) out_ += ", ";
            first = false;
            member(key, o.at(key));
        }
        if (o.contains("children")) {
            if (!first) out_ += ", ";
            string("children");
            out_ += ": ";
            const ordered_json& kids = o.at("children");
            // An empty list stays on the line as [], and a value that is no list is written as it
            // is.
            if (!kids.is_array() || kids.empty()) {
                inline_(kids, nullptr);
            } else {
                out_ += "[\n";
                for (std::size_t i = 0; i < kids.size(); ++i) {
                    // With the page at indent 2, its children start at 4 and theirs at 6, while
                    // the closing bracket returns to the parent's indent.
                    out_.append(indent + 2, ' ');
                    child(kids[i], indent + 2);
                    out_ += i + 1 < kids.size() ? ",\n" : "\n";
                }
                out_.append(indent, ' ');
                out_ += ']';
            }
        }
        out_ += '}';
    }

    void child(const ordered_json& o, int indent) {
        if (!o.is_object()) return inline_(o, nullptr);
        // A missing type, or one that is no string, reads as "", which matches no kind and so
        // takes the page's key order.
        auto textOf = [&](const char* key) -> std::string {
            return o.contains(key) && o.at(key).is_string() ? o.at(key).get<std::string>() : "";
        };
        object(o, order_.object(textOf("type"), textOf("display")), indent);
    }

    void member(const std::string& key, const ordered_json& v) {
        string(key);
        out_ += ": ";
        inline_(v, key == "font" ? &order_.font() : nullptr);
    }

    // A value on the line it starts on: ", " between items, ": " after keys.
    void inline_(const ordered_json& v, const std::vector<std::string>* keys) {
        if (v.is_object()) {
            out_ += '{';
            bool first = true;
            for (const std::string& key : ordered(v, keys ? *keys : noKeys_)) {
                if (!first) out_ += ", ";
                first = false;
                string(key);
                out_ += ": ";
                // The key list is not handed down: objects nested inside a font or the window keep
                // their own order.
                inline_(v.at(key), nullptr);
            }
            out_ += '}';
        } else if (v.is_array()) {
            out_ += '[';
            for (std::size_t i = 0; i < v.size(); ++i) {
                if (i) out_ += ", ";
                inline_(v[i], nullptr);
            }
            out_ += ']';
        } else if (v.is_number_float() && std::isfinite(v.get<double>()) &&
                   std::trunc(v.get<double>()) == v.get<double>() &&
                   std::fabs(v.get<double>()) < 9007199254740992.0) {
            // 300.0 is the whole number 300, which is how the loader needs it.
            out_ += std::to_string(static_cast<std::int64_t>(v.get<double>()));
        } else {
            // Fractions such as 12.5 come here, as do floats from 2 to the 53rd up, where doubles
            // no longer hold each whole number. Text that is not valid UTF-8 makes dump() throw.
            out_ += v.dump(-1, ' ', false);
        }
    }

    void string(const std::string& s) { out_ += ordered_json(s).dump(-1, ' ', false); }

    // The keys of o: the listed ones first, in their order, then the others as they came.
    static std::vector<std::string> ordered(const ordered_json& o,
                                            const std::vector<std::string>& keys) {
        std::vector<std::string> out;
        for (const std::string& k : keys)
            if (o.contains(k)) out.push_back(k);
        // Picks up what the first loop left out, so an unlisted key moves behind the listed ones
        // but is kept.
        for (const auto& [k, _] : o.items())
            if (std::find(keys.begin(), keys.end(), k) == keys.end()) out.push_back(k);
        return out;
    }

    const DesignKeyOrder& order_;
    std::string& out_;
    const std::vector<std::string> noKeys_;
};

}  // namespace

std::string writeDesign(const ordered_json& design, const DesignKeyOrder& order) {
    std::string out;
    Writer(order, out).form(design);
    return out;
}

ordered_json readDesignText(const std::string& text, const std::string& source) {
    // Called for its failures alone; the text is then parsed again into the type that keeps the
    // order of keys.
    parseJson(text, source);  // the loader's limits and messages
    return ordered_json::parse(text);
}

}  // namespace quen
