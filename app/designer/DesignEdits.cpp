/*
 * Carries out a message of edits on a design: each entry says what to do, is checked, and becomes
 * one or more commands run at once on the document. The commands of a message gather in one step,
 * which is the unit of undo. Helpers report a problem by failing with a short text; runEdits
 * catches it, undoes the step so far, and fails again with the edit's number in front. Ids from
 * the message are turned into nodes through fromNodeId, and names are checked or made unique
 * against the container's other objects.
 */
#include "app/designer/DesignEdits.h"

#include <algorithm>
#include <climits>

#include "app/designer/ClassPalette.h"
#include "host/core/Failure.h"
#include "host/core/Limits.h"
#include "host/core/Name.h"
#include "host/core/Quoted.h"

namespace quen {

namespace {

using nlohmann::json;
using nlohmann::ordered_json;

// The form's key for the designer's grid step.
constexpr const char* kGridKey = "gridStep";

// The message has no subject, as runEdits puts one before it: edit 2 (add): needs "class" as a
// text.
std::string textAt(const json& e, const char* key) {
    if (!e.contains(key) || !e.at(key).is_string())
        fail(std::string("needs \"") + key + "\" as a text");
    return e.at(key).get<std::string>();
}

// The range is tested on 64 bits before narrowing to int: 4294967297 would otherwise pass as 1. A
// missing key gives the fallback, which is not tested against the range.
int whole(const json& e, const char* key, int fallback, int lo, int hi) {
    if (!e.contains(key)) return fallback;
    if (!e.at(key).is_number_integer() || e.at(key).get<std::int64_t>() < lo ||
        e.at(key).get<std::int64_t>() > hi)
        fail(std::string("\"") + key + "\" must be a whole number from " + std::to_string(lo) +
             " to " + std::to_string(hi));
    return e.at(key).get<int>();
}

DesignNode& node(DesignDocument& doc, const json& e, const char* key) {
    if (!e.contains(key)) fail(std::string("needs \"") + key + "\"");
    DesignNode* n = doc.find(fromNodeId(e.at(key)));
    if (!n) fail("no object of the design has the id " + e.at(key).dump());
    return *n;
}

// Where a node's top-left corner lies on the page, in twips.
std::pair<int, int> onPage(const DesignNode& n) {
    // The page's own x and y are left out, as the loop ends at the node without a parent. A field
    // at (45, 30) in a box at (300, 600) on the page gives (345, 630).
    int x = 0, y = 0;
    for (const DesignNode* at = &n; at && at->parent; at = at->parent) {
        x += at->number("x");
        y += at->number("y");
    }
    return {x, y};
}

bool holds(const DesignNode& n) {
    static const char* containers[] = {"box",   "tableFrame", "record", "header",
                                       "field", "text",       "button", "page"};
    if (!n.parent) return true;
    for (const char* c : containers)
        if (sameName(n.text("type"), c)) return true;
    return false;
}

// The names of a record and of what it holds made unique where they are put.
void nameFor(const DesignNode& parent, ordered_json& record) {
    // A record without a text name, or with an empty one, passes unchanged. The text is checked
    // before the numbering, which adds digits alone and so cannot make a good name bad.
    if (!record.is_object() || !record.contains("name") || !record.at("name").is_string()) return;
    const std::string name = record.at("name").get<std::string>();
    if (name.empty()) return;
    checkNameText(name);
    record["name"] = uniqueName(parent, name);
}

// Checks one edit at a time and turns it into commands on doc_, gathered in step_. It holds
// references, so the three must outlive it. A failure halfway through an edit leaves its earlier
// commands done; runEdits undoes them.
class EditRunner {
  public:
    EditRunner(DesignDocument& doc, const ClassPalette& classes, DesignStep& step)
        : doc_(doc), classes_(classes), step_(step) {}

    void run(const json& e) {
        if (!e.is_object()) fail("an edit must be a JSON object");
        const std::string what = textAt(e, "do");
        if (what == "set") return set(e);
        if (what == "add") return add(e);
        if (what == "delete") return remove(e);
        if (what == "reparent") return reparent(e);
        if (what == "restack") return restack(e);
        if (what == "tabOrder") return tabOrder(e);
        if (what == "group") return group(e);
        if (what == "grid") return grid(e);
        fail("there is no edit " + inQuotes(what));
    }

  private:
    void command(std::unique_ptr<DesignCommand> c) { step_.run(doc_, std::move(c)); }

    void set(const json& e) {
        DesignNode& n = node(doc_, e, "id");
        const std::string key = textAt(e, "key");
        if (key == "children") fail("children change by add, delete and reparent");
        if (!e.contains("value")) fail("needs \"value\" (null removes the key)");
        const json& v = e.at("value");
        if (key == "name") {
            if (!n.parent) fail("the page keeps its name");
            if (!v.is_string() && !v.is_null()) fail("a name is a text");
            // The object itself is left out of the comparison, so setting its present name again
            // passes; an empty name skips the check.
            if (v.is_string() && !v.get<std::string>().empty())
                checkName(*n.parent, v.get<std::string>(), &n);
        }
        command(std::make_unique<SetKey>(
            n.id, key, v.is_null() ? std::nullopt : std::optional(ordered_json::parse(v.dump()))));
    }

    void add(const json& e) {
        DesignNode& parent = node(doc_, e, "parent");
        if (!holds(parent)) fail("a " + parent.text("type") + " holds no objects");
        // Without an index the INT_MAX is cut down to the number of children on insert, so the
        // object goes last.
        const int index = whole(e, "index", INT_MAX, 0, INT_MAX);
        ordered_json record;
        if (e.contains("class")) {
            const std::string cls = textAt(e, "class");
            std::string own = e.contains("name") ? textAt(e, "name") : freeOwnName(cls);
            record = classes_.instance(cls, own, whole(e, "x", 0, -kMaxTwips, kMaxTwips),
                                       whole(e, "y", 0, -kMaxTwips, kMaxTwips));
        } else {
            if (!e.contains("object") || !e.at("object").is_object())
                fail("needs \"object\", a design record, or \"class\"");
            record = ordered_json::parse(e.at("object").dump());
        }
        // This is the outermost record: for a class that comes in a holder, the holder's name is
        // the one made unique.
        nameFor(parent, record);
        auto made = doc_.nodeFrom(record);
        command(std::make_unique<PlaceNode>(parent.id, static_cast<std::size_t>(index),
                                            std::move(made)));
    }

    // The own name of an instance placed without one: its class's, numbered so that no
    // object of the form has the instance's name (Confirm1, Confirm2, ...).
    std::string freeOwnName(const std::string& cls) const {
        // Compared with the whole form, because the instance may lie inside a holder, where a look
        // at the container's children would miss it. With _BConfirm_Confirm1 present and Confirm2
        // free, the answer is Confirm2. The loop ends, as a form of n nodes can take up at most n
        // of the numbers.
        const std::string prefix = classes_.prefixOf(cls);
        const std::string base = classes_.ownNameOf(cls);
        const auto nodes = doc_.nodes();
        for (int i = 1;; ++i) {
            const std::string own = base + std::to_string(i);
            if (std::none_of(nodes.begin(), nodes.end(), [&](const DesignNode* n) {
                    return sameName(n->text("name"), prefix + own);
                }))
                return own;
        }
    }

    void remove(const json& e) {
        DesignNode& n = node(doc_, e, "id");
        if (!n.parent) fail("the page cannot be deleted");
        command(std::make_unique<PlaceNode>(n.id));
    }

    // Into another container, where it keeps its place on the page.
    void reparent(const json& e) {
        DesignNode& n = node(doc_, e, "id");
        DesignNode& to = node(doc_, e, "parent");
        if (!n.parent) fail("the page cannot be moved");
        if (!holds(to)) fail("a " + to.text("type") + " holds no objects");
        for (const DesignNode* up = &to; up; up = up->parent)
            if (up == &n) fail("an object cannot go inside itself");
        if (!n.text("name").empty() && n.parent != &to) checkName(to, n.text("name"), &n);
        // Both places are worked out before the move, as onPage follows the parent links the move
        // changes. An object at (345, 630) going into a box at (300, 600) ends with x 45 and y 30.
        const auto [x, y] = onPage(n);
        const auto [px, py] = onPage(to);
        command(std::make_unique<MoveNode>(
            n.id, to.id, static_cast<std::size_t>(whole(e, "index", INT_MAX, 0, INT_MAX))));
        command(std::make_unique<SetKey>(n.id, "x", ordered_json(x - px)));
        command(std::make_unique<SetKey>(n.id, "y", ordered_json(y - py)));
    }

    void restack(const json& e) {
        DesignNode& n = node(doc_, e, "id");
        if (!n.parent) fail("the page cannot be moved");
        // The same parent with another index: the position counts among the siblings left once n
        // is out, and 0 puts it first.
        command(std::make_unique<MoveNode>(
            n.id, n.parent->id, static_cast<std::size_t>(whole(e, "index", 0, 0, INT_MAX))));
    }

    // The order Tab walks the parent's children in, by their names; an empty list goes back
    // to design order.
    void tabOrder(const json& e) {
        DesignNode& parent = node(doc_, e, "parent");
        if (!e.contains("ids") || !e.at("ids").is_array()) fail("needs \"ids\", a list");
        ordered_json names = ordered_json::array();
        // The key holds names, not ids, so each object needs one and no name may come twice.
        for (const json& id : e.at("ids")) {
            DesignNode* n = doc_.find(fromNodeId(id));
            if (!n || n->parent != &parent)
                fail("the object " + id.dump() + " does not lie directly in the container");
            if (n->text("name").empty()) fail("an object in the Tab order needs a name");
            for (const auto& seen : names)
                if (sameName(seen.get<std::string>(), n->text("name")))
                    fail("the object " + inQuotes(n->text("name")) + " is in the order twice");
            names.push_back(n->text("name"));
        }
        command(std::make_unique<SetKey>(parent.id, "tabOrder",
                                         names.empty() ? std::nullopt : std::optional(names)));
    }

    // A new box around the objects, which must share one container.
    void group(const json& e) {
        if (!e.contains("ids") || !e.at("ids").is_array() || e.at("ids").empty())
            fail("needs \"ids\", a list of objects");
        std::vector<DesignNode*> members;
        for (const json& id : e.at("ids")) {
            DesignNode* n = doc_.find(fromNodeId(id));
            if (!n || !n->parent) fail("no object of the design has the id " + id.dump());
            if (!members.empty() && n->parent != members.front()->parent)
                fail("the objects of a group must lie in one container");
            members.push_back(n);
        }
        DesignNode& parent = *members.front()->parent;
        // The ids come in the message's order; sorting by index keeps the objects' stacking order
        // inside the box.
        std::sort(members.begin(), members.end(),
                  [](auto* a, auto* b) { return a->index() < b->index(); });
        // The box is the smallest that covers the members: (100, 200) sized 300 by 100 and (500,
        // 150) sized 200 by 400 give left 100, top 150, width 600, height 400. Inside it the two
        // then lie at (0, 50) and (400, 0).
        int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
        for (DesignNode* n : members) {
            left = std::min(left, n->number("x"));
            top = std::min(top, n->number("y"));
            right = std::max(right, n->number("x") + n->number("w"));
            bottom = std::max(bottom, n->number("y") + n->number("h"));
        }
        ordered_json box = {{"type", "box"},
                            {"name", uniqueName(parent, "Group")},
                            {"x", left},
                            {"y", top},
                            {"w", right - left},
                            {"h", bottom - top},
                            {"color", "transparent"}};
        auto made = doc_.nodeFrom(box);
        const std::uint64_t boxId = made->id;
        // The box goes right after the last member. Grouping A and C of A, B, C, D gives A, B, C,
        // box, D, then B, box, D once the members have moved in.
        command(std::make_unique<PlaceNode>(
            parent.id, static_cast<std::size_t>(members.back()->index() + 1), std::move(made)));
        for (std::size_t i = 0; i < members.size(); ++i) {
            DesignNode* n = members[i];
            // n stays valid across the move, which passes ownership of the node along without
            // destroying it.
            command(std::make_unique<MoveNode>(n->id, boxId, i));
            command(std::make_unique<SetKey>(n->id, "x", ordered_json(n->number("x") - left)));
            command(std::make_unique<SetKey>(n->id, "y", ordered_json(n->number("y") - top)));
        }
    }

    void grid(const json& e) {
        const int step = whole(e, "step", 15, 1, 1500);
        command(std::make_unique<SetKey>(0, kGridKey, ordered_json(step)));
    }

    DesignDocument& doc_;
    const ClassPalette& classes_;
    DesignStep& step_;
};

}  // namespace

std::string nodeId(std::uint64_t id) {
    return "d" + std::to_string(id);
}

// Takes 12 or "d12" alike. The length limit leaves at most 17 digits, which fit 64 bits, so stoull
// cannot overflow; "d" alone is refused.
std::uint64_t fromNodeId(const json& id) {
    if (id.is_number_unsigned()) return id.get<std::uint64_t>();
    if (id.is_string()) {
        const std::string s = id.get<std::string>();
        if (s.size() > 1 && s[0] == 'd' &&
            std::all_of(s.begin() + 1, s.end(), [](char c) { return c >= '0' && c <= '9'; }) &&
            s.size() < 19)
            return std::stoull(s.substr(1));
    }
    fail("an object id is \"d\" and a number, not " + id.dump());
}

std::unique_ptr<DesignStep> runEdits(DesignDocument& doc, const json& edits,
                                     const ClassPalette& classes) {
    if (!edits.is_array() || edits.empty()) fail("\"edits\" must be a list of edits");
    auto step = std::make_unique<DesignStep>();
    EditRunner runner(doc, classes, *step);
    for (std::size_t i = 0; i < edits.size(); ++i) {
        try {
            runner.run(edits[i]);
        } catch (const Failure& f) {
            // Takes back the earlier edits of the message too, so when the third fails neither of
            // the first two remains.
            step->undo(doc);
            const json& e = edits[i];
            std::string what = e.is_object() && e.contains("do") && e.at("do").is_string()
                                   ? " (" + e.at("do").get<std::string>() + ")"
                                   : "";
            fail("edit " + std::to_string(i + 1) + what + ": " + f.what());
        }
    }
    return step;
}

void checkNameText(const std::string& name) {
    if (name.empty()) fail("a name cannot be empty");
    if (name[0] == '#') fail("a name cannot begin with \"#\", which names unnamed objects");
    if (name.find('.') != std::string::npos)
        fail("a name cannot hold \".\", which parts the path to an object");
    // unsigned char matters: where char is signed, the bytes of UTF-8 letters beyond ASCII are
    // negative and would count as below 0x20.
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7f) fail("a name cannot hold control characters");
}

void checkName(const DesignNode& parent, const std::string& name, const DesignNode* self) {
    checkNameText(name);
    for (const auto& kid : parent.children)
        if (kid.get() != self && sameName(kid->text("name"), name))
            fail("the container already holds an object named " + inQuotes(kid->text("name")));
}

// The number is added to the whole name: Group, then Group1, Group2; a taken Confirm1 becomes
// Confirm11.
std::string uniqueName(const DesignNode& parent, const std::string& name) {
    auto taken = [&](const std::string& n) {
        return std::any_of(parent.children.begin(), parent.children.end(),
                           [&](const auto& kid) { return sameName(kid->text("name"), n); });
    };
    if (!taken(name)) return name;
    for (int i = 1;; ++i)
        if (!taken(name + std::to_string(i))) return name + std::to_string(i);
}

}  // namespace quen
