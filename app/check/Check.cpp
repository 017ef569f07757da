/*
 * Checks form designs without opening them and lists what would go wrong, each finding with its
 * place in the file. DesignChecker loads the class form once and builds a tree of its classes;
 * each check then runs a Checker over one design. The Checker first gathers the schema's faults,
 * then those of the loader that the schema has not already covered, and, if a design could be
 * built, walks its objects for class instances and table bindings. Findings of a file come out in
 * the order of its text.
 */
#include "app/check/Check.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <sstream>

#include "app/check/DesignPositions.h"
#include "app/check/DesignSchema.h"
#include "classform/ClassMethods.h"
#include "host/core/Failure.h"
#include "host/core/Folder.h"
#include "host/core/Name.h"
#include "host/core/Quoted.h"
#include "host/core/Text.h"
#include "host/desktop/Design.h"
#include "host/desktop/Desktop.h"
#include "host/desktop/Method.h"
#include "host/desktop/OpenForm.h"
#include "host/objects/FieldObject.h"
#include "host/objects/Object.h"
#include "host/objects/TableFrame.h"
#include "host/tables/TCursor.h"

namespace quen {

namespace {

// The sign "¬" as its two UTF-8 bytes, so code that steps past it must add kTag.size() and not 1.
const std::string kTag = "\xC2\xAC";

// The class tree of the class form: every box is a class, its containing box its parent.
// A class named twice is a fault of the class form (inside its own box, it would make the
// tree a cycle).
class ClassTree {
  public:
    // Keeps plain pointers to the boxes below root, so the design that owns them must live as long
    // as the tree.
    ClassTree(Object& root, std::string source) : source_(std::move(source)) { collect(root, ""); }

    bool has(const std::string& name) const { return parent_.count(folded(name)) > 0; }
    // This and canonical throw for a name the tree lacks, so has must be asked first.
    Object& object(const std::string& name) const { return *object_.at(folded(name)); }
    std::string canonical(const std::string& name) const { return canonical_.at(folded(name)); }
    // True when cls is ancestor or lies below it.
    bool isA(const std::string& cls, const std::string& ancestor) const {
        // Climbs from cls to the outermost class, whose parent is "". With a box B inside a box A,
        // isA("B", "A") tries b, then a, and is true; a class is also its own ancestor. cls must
        // be in the tree. The climb ends because collect refuses a class named twice.
        for (std::string c = folded(cls); !c.empty(); c = parent_.at(c))
            if (c == folded(ancestor)) return true;
        return false;
    }

  private:
    void collect(Object& o, const std::string& parent) {
        for (const auto& c : o.children()) {
            if (c->kind() == ObjectKind::Box) {
                // The path is kept from the first sighting, so that the failure can name both
                // boxes.
                auto [at, added] = path_.try_emplace(folded(c->name()), c->path());
                if (!added)
                    fail("the class form " + source_ + ": the box " + c->path() +
                         " names the class " + inQuotes(c->name()) + " again, which " + at->second +
                         " is already; a class has one place in the tree");
                parent_[folded(c->name())] = parent;
                object_[folded(c->name())] = c.get();
                canonical_[folded(c->name())] = c->name();
                collect(*c, folded(c->name()));
            } else {
                // An object that is no box is no class but may hold some; they get the nearest box
                // around it as parent.
                collect(*c, parent);
            }
        }
    }
    std::string source_;
    // Folded class name to the folded name of its parent, "" for an outermost class. The three
    // maps below have the same keys.
    std::map<std::string, std::string> parent_;
    std::map<std::string, std::string> canonical_;
    std::map<std::string, std::string> path_;
    std::map<std::string, Object*> object_;
};

// The file's text; none when the file is gone by the time it is read.
std::optional<std::string> readText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::error_code ec;
    // None only when the file is known to be gone. One that exists but cannot be opened, or whose
    // existence cannot be told, goes on as empty text and so is still checked.
    if (!in && !std::filesystem::exists(file, ec) && !ec) return std::nullopt;
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// True when the module of that name, installed on a form of the design without opening it,
// leaves the forwarding to the class form in place (its GetForm).
bool moduleForwards(Desktop& desktop, const std::string& module, const Design& design) {
    // A module that is not found, or has nothing to install, cannot forward.
    const ModuleDef* def = desktop.findModule(module);
    if (!def || !def->install) return false;
    auto form = std::make_shared<OpenForm>(desktop, def->name, false);
    // The temporary form works on the design's own root, so the methods are installed on the very
    // objects being checked.
    form->setRoot(design.root);
    try {
        // A module whose install fails counts as one that does not forward.
        def->install(*form);
    } catch (const Failure&) {
        return false;
    }
    return findMethod(form->root(), "GetForm", false).fn != nullptr;
}

// An instance's name taken apart, with what is wrong with it. Faults are collected and not thrown,
// so one name can show several and its class is still looked up.
struct InstanceName {
    std::string cls;
    std::string own;
    std::string tag;  // "" when untagged
    std::vector<std::string> faults;
};

// "_Toggle_Paid¬12" gives the class "Toggle", the own name "Paid" and the tag "12". The leading
// "_" makes the first piece empty, so the class is the second piece and the own name the third.
InstanceName parseInstance(const std::string& name) {
    InstanceName n;
    std::vector<std::string> pieces = breakApart(name, "_");
    n.cls = pieces.size() > 1 ? pieces[1] : "";
    std::size_t tags = 0;
    for (std::size_t at = name.find(kTag); at != std::string::npos; at = name.find(kTag, at + 1))
        ++tags;
    // The search starts at 1 to skip the leading "_". "_Toggle¬12" has no other and is faulted.
    if (name.find('_', 1) == std::string::npos)
        n.faults.push_back(
            "lacks the second \"_\" that ends its class piece; registering it would "
            "put its tag into the class piece");
    if (tags > 1) n.faults.push_back("holds more than one \"\xC2\xAC\"");
    std::size_t at = name.find(kTag);
    if (at != std::string::npos) {
        // The tag runs to the next sign or to the end of the name: "_A_b¬1¬2" has the tag "1",
        // next to the fault for the second sign.
        std::size_t start = at + kTag.size();
        std::size_t end = name.find(kTag, start);
        n.tag = name.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // A handle number is written in digits without a leading zero: "0" and "12" pass, while
        // "012", "1a" and a sign with nothing after it do not.
        bool digits = !n.tag.empty() && std::all_of(n.tag.begin(), n.tag.end(),
                                                    [](char c) { return c >= '0' && c <= '9'; });
        if (!digits || (n.tag.size() > 1 && n.tag[0] == '0'))
            n.faults.push_back("bears the tag \"" + n.tag + "\", which is not a handle number");
    }
    std::string third = pieces.size() > 2 ? pieces[2] : "";
    n.own = breakApart(third, kTag).empty() ? "" : breakApart(third, kTag)[0];
    // A third piece that starts with the sign, as in "_Toggle_¬12", has no own name, whatever
    // pieces the split gives.
    if (third.rfind(kTag, 0) == 0) n.own.clear();
    // Without the second "_" the tag is still stuck to the class; it is cut off so that
    // "_Toggle¬12" is looked up as "Toggle" and not also reported as an unknown class.
    if (n.cls.find(kTag) != std::string::npos) n.cls = n.cls.substr(0, n.cls.find(kTag));
    return n;
}

// The part of a design that the loader reads as one and leaves out whole at its first
// fault: the form, the window, or an object with the keys of its own (its children are
// parts of their own).
std::string partOf(const std::string& pointer) {
    // "/page/children/0/children/2/width" gives "/page/children/0/children/2": the pairs of
    // "children" and index are kept, and the first other key ends the part. A pointer outside the
    // window and the page belongs to the form, written "".
    std::vector<std::string> tokens = breakApart(pointer, "/");
    if (tokens.size() < 2 || (tokens[1] != "window" && tokens[1] != "page")) return "";
    std::string part = "/" + tokens[1];
    if (tokens[1] == "window") return part;
    // i + 1 must exist, so a pointer that ends at "children" itself stays with the object that
    // holds the list.
    for (std::size_t i = 2; i + 1 < tokens.size() && tokens[i] == "children"; i += 2)
        part += "/children/" + tokens[i + 1];
    return part;
}

// Does the work for one design at a time and gathers the results in findings. positions_ and
// pointers_ point at locals of checkDesignText, so add and all that calls it may run only while
// that call is under way.
class Checker {
  public:
    Checker(Desktop& desktop, const ClassTree& classes, const DesignSchema& schema)
        : desktop_(desktop), classes_(classes), schema_(schema) {}

    // The text of the file as it is read, or as a designer holds it; none when the file is
    // gone by the time it is read.
    void checkFile(const std::filesystem::path& file, const std::optional<std::string>& text) {
        file_ = file.filename().string();
        // Only what this file adds is sorted. The sort is stable, so findings at one place keep
        // the order in which they were found.
        const std::size_t first = findings.size();
        if (text) checkDesignText(file, *text);
        // In the order of the file, as an editor lists them.
        std::stable_sort(findings.begin() + static_cast<std::ptrdiff_t>(first), findings.end(),
                         [](const Finding& a, const Finding& b) {
                             return std::pair(a.line, a.column) < std::pair(b.line, b.column);
                         });
    }

    std::vector<Finding> findings;

  private:
    // The order matters: said needs the schema's faults before the loader's are gone through, and
    // the walk needs the design that the loader built.
    void checkDesignText(const std::filesystem::path& file, const std::string& text) {
        const DesignPositions positions(text);
        positions_ = &positions;
        CheckedDesign checked = quen::checkDesignText(text, file);
        pointers_ = &checked.pointers;
        std::vector<SchemaFault> refused;
        // parse throws on text that is not JSON, so the schema is asked only when the positions
        // were read without an error.
        if (!positions.error()) {
            const nlohmann::json design = nlohmann::json::parse(text);
            refused = schema_.check(design);
            for (const auto& f : refused) {
                TextPosition at = positions.at(f.pointer);
                findings.push_back({file_, at.line, at.column, partName(f.pointer, checked, design),
                                    Severity::Error, f.message});
            }
        }
        // The loader's messages open with the file, which a finding already carries, so "design
        // x.json: no name" is shortened to "no name".
        const std::string prefix = "design " + file.string() + ": ";
        for (const auto& f : checked.faults) {
            // One mistake is often seen by both the schema and the loader; the schema's finding
            // stands and the loader's is dropped.
            if (said(f.pointer, refused)) continue;
            std::string message = f.message;
            if (message.starts_with(prefix)) message.erase(0, prefix.size());
            // A fault without a pointer in text that does not parse is put where the reading broke
            // off, as no object can be pointed to.
            TextPosition at = f.pointer.empty() && positions.error() ? *positions.error()
                                                                     : positions.at(f.pointer);
            findings.push_back(
                {file_, at.line, at.column, f.where, Severity::Error, std::move(message)});
        }
        // Nothing was built, so there are no objects to walk.
        if (!checked.design) return;
        const Design& design = *checked.design;
        // Both lists belong to one design and must not carry over, or objects of different files
        // would seem to share a tag.
        tags_.clear();
        instances_.clear();
        for (const auto& c : design.root->children()) walk(*c);
        // One finding for each shared tag, at the first object in walk order, naming the rest.
        // With tag 7 on three objects, the first names the second and third.
        for (const auto& [tag, objects] : tags_)
            if (objects.size() > 1) {
                std::string others;
                for (std::size_t i = 1; i < objects.size(); ++i)
                    others += (i > 1 ? ", " : "") + objects[i]->path();
                add(*objects.front(), Severity::Info,
                    "shares the saved tag " + tag + " with " + others +
                        "; they share one set of variables");
            }
        // The file's name without its extension is taken as the module's: "Orders.json" belongs to
        // the module "Orders".
        forwarding(design, file.stem().string());
    }

    // Whether the schema found the loader's fault: at the same place, or anywhere in the part
    // that the loader left out at it.
    static bool said(const std::string& pointer, const std::vector<SchemaFault>& refused) {
        // A loader's fault at a whole part, say "/page/children/0", is covered by a schema fault
        // at "/page/children/0/width", since both lie in that part. One at
        // "/page/children/0/children/1/width" does not cover it, because the child is a part of
        // its own.
        const bool whole = partOf(pointer) == pointer;
        for (const auto& f : refused)
            if (f.pointer == pointer || (whole && partOf(f.pointer) == pointer)) return true;
        return false;
    }

    // The dotted path of the part a pointer lies in, as the loader names it. A part the
    // loader left out is named from the nearest one it built, by the names the design gives
    // the objects between.
    static std::string partName(const std::string& pointer, const CheckedDesign& checked,
                                const nlohmann::json& design) {
        std::string part = partOf(pointer);
        if (part.empty()) return "the form";
        if (part == "/window") return "the window";
        std::vector<std::string> names;
        // Climbs from the part towards the page until it meets one that was built. If
        // "/page/children/0" was built with the path "Page.Box" and its child "Total" was not, a
        // fault in the child is named "Page.Box.Total".
        for (;;) {
            // The map goes from object to pointer, so the way back is a search through it.
            for (const auto& [object, at] : checked.pointers)
                if (at == part) {
                    std::string path = object->path();
                    for (auto name = names.rbegin(); name != names.rend(); ++name)
                        path += "." + *name;
                    return path;
                }
            const nlohmann::json::json_pointer at(part);
            const nlohmann::json* object = design.contains(at) ? &design.at(at) : nullptr;
            // An object without a usable name breaks the dotted path, so the names gathered below
            // it are dropped and the finding is named by what lies above.
            if (!object || !object->is_object() || !object->contains("name") ||
                !(*object)["name"].is_string() || (*object)["name"].get<std::string>().empty())
                names.clear();
            else
                names.push_back((*object)["name"].get<std::string>());
            // Takes off the last "/children/N". When there is none left, the climb has reached the
            // page itself.
            std::size_t cut = part.rfind("/children/");
            if (cut == std::string::npos) return "the page";
            part.erase(cut);
        }
    }

    // A finding at the object, or at one of its keys.
    void add(const Object& o, Severity s, std::string message, const std::string& key = {}) {
        // An object that the loader gave no pointer is reported at the position of the empty
        // pointer, and its key is then ignored. Otherwise the key is put after the object's
        // pointer, as in "/page/children/0/field".
        auto it = pointers_->find(&o);
        std::string pointer = it == pointers_->end() ? "" : it->second;
        if (!key.empty() && it != pointers_->end()) pointer += "/" + key;
        TextPosition at = positions_->at(pointer);
        findings.push_back({file_, at.line, at.column, o.path(), s, std::move(message)});
    }

    // Instances answer only through the class form: the design names it, or the module's
    // own methods install the forwarding.
    void forwarding(const Design& design, const std::string& module) {
        // A form without instances needs no class form, and one that names it in its design needs
        // nothing from its module.
        if (instances_.empty() || design.values.count("classForm")) return;
        if (moduleForwards(desktop_, module, design)) return;
        // The fault is the form's as a whole, so it is reported once, at the first instance: three
        // instances give " (and 2 more)".
        std::string more = instances_.size() > 1
                               ? " (and " + std::to_string(instances_.size() - 1) + " more)"
                               : "";
        add(*instances_.front(), Severity::Error,
            "is a class instance" + more +
                " on a form that neither names its class form (\"classForm\": "
                "\":Quen:Corvane\") nor installs the forwarding in its module's methods; "
                "no instance will respond to any event");
    }

    void walk(const Object& o) {
        // A leading "_" is what marks an object as a class instance. Its bindings and children are
        // checked like those of other objects.
        if (!o.name().empty() && o.name()[0] == '_') instance(o);
        binding(o);
        for (const auto& c : o.children()) walk(*c);
    }

    // A table frame's table and a field's column, held against the tables as the form's
    // open would: a field shows a column of its own table, else of its table frame's.
    void binding(const Object& o) {
        // A frame ends here either way, for the rest concerns fields only.
        if (const auto* frame = dynamic_cast<const TableFrame*>(&o)) {
            if (frame->tableName().empty()) return;
            // The cursor's own words name the table and why it cannot be opened.
            if (const Table& t = table(frame->tableName()); !t.cursor)
                add(o, Severity::Error, t.fault, "table");
            return;
        }
        const auto* field = dynamic_cast<const FieldObject*>(&o);
        // A field that names no column is bound to nothing, so there is nothing to hold against a
        // table.
        if (!field || field->fieldName().empty()) return;
        std::string name = field->tableName();
        // Climbs outwards to the nearest table frame that names a table; frames without one are
        // passed over.
        if (name.empty())
            for (const Object* c = o.container(); c && name.empty(); c = c->container())
                if (const auto* frame = dynamic_cast<const TableFrame*>(c))
                    name = frame->tableName();
        // Neither the field nor a frame around it names a table, so the column cannot be judged.
        if (name.empty()) return;
        const Table& t = table(name);
        if (!t.cursor) {
            // A frame's table that cannot be opened is found at the frame.
            if (!field->tableName().empty()) add(o, Severity::Error, t.fault, "table");
        } else if (!t.cursor->hasField(field->fieldName())) {
            add(o, Severity::Error,
                "is bound to " + inQuotes(field->fieldName()) + ", which the table " +
                    inQuotes(name) + " lacks",
                "field");
        }
    }

    // The result of one attempt to open a table: either the cursor is set or fault says why not.
    struct Table {
        std::unique_ptr<TCursor> cursor;  // none when the table cannot be opened
        std::string fault;                // why not
    };

    // The table of that name, opened once a run.
    const Table& table(const std::string& name) {
        // A failed attempt is kept as well, so the table is not tried again and each object bound
        // to it gets the same words. References into a std::map stay valid when more tables are
        // added, so callers may hold on to the result.
        auto [at, added] = tables_.try_emplace(name);
        if (added) try {
                auto cursor = std::make_unique<TCursor>();
                // Opened in a local first; if open fails, the entry's cursor stays empty, which is
                // the sign callers test.
                cursor->open(desktop_, name);
                at->second.cursor = std::move(cursor);
            } catch (const Failure& f) {
                at->second.fault = f.what();
            }
        return at->second;
    }

    // Faults in the name do not end the check, but an unknown class does: the later steps look the
    // class up in the tree, which throws for a name it lacks.
    void instance(const Object& o) {
        instances_.push_back(&o);
        InstanceName n = parseInstance(o.name());
        for (const auto& f : n.faults) add(o, Severity::Error, "the instance name " + f);
        // Untagged instances are left out, or all of them would seem to share one tag.
        if (!n.tag.empty()) tags_[n.tag].push_back(&o);
        if (!classes_.has(n.cls)) {
            add(o, Severity::Error,
                "the class \"" + n.cls +
                    "\" is not a class object of the class form; the instance will "
                    "not respond to any event");
            return;
        }
        // From here on the class is spelled as the class form spells it, so messages and
        // comparisons do not depend on how the instance wrote it.
        const std::string cls = classes_.canonical(n.cls);
        abstract(o, cls);
        dialogs(o, cls);
        structure(o, cls, n);
    }

    // A class that leaves a method its handlers need to the classes below it.
    void abstract(const Object& o, const std::string& cls) {
        // Each entry names a class, a method it expects from the classes below it and the event
        // that calls it. It concerns this instance only when its class is that class or lies below
        // it, and only when no such method is found for it.
        for (const auto& left : corvane::methodsLeftToSubclasses()) {
            if (!classes_.has(left.cls) || !classes_.isA(cls, left.cls)) continue;
            if (findMethod(classes_.object(cls), left.method, true).fn) continue;
            add(o, Severity::Error,
                "is an instance of " + cls + ", which defines no " + left.method + " for its " +
                    left.event +
                    " to call: the class is abstract, and the instance will not respond to " +
                    left.event + "; use a class below " + left.cls);
        }
    }

    static const Object* inside(const Object& o, const char* name) { return o.find(name); }
    // Looks in the object's container; an object without one has nothing beside it.
    static const Object* beside(const Object& o, const char* name) {
        return o.container() ? o.container()->findChild(name) : nullptr;
    }

    // The message table must hold the dialogs the class asks for by id.
    void dialogs(const Object& o, const std::string& cls) {
        // Classes below the asking one inherit the need, hence isA and not a comparison of names.
        for (const auto& asked : corvane::dialogsAsked())
            if (classes_.has(asked.cls) && classes_.isA(cls, asked.cls) &&
                !messageRow(asked.dialogId))
                add(o, Severity::Error,
                    "its class " + cls + " asks the message service for the dialog \"" +
                        asked.dialogId + "\", which the Message table lacks");
    }

    // Whether the Message table holds the dialog, looked up once a run; a table that cannot
    // be opened holds none.
    bool messageRow(const std::string& id) {
        // The entry starts as false, so a table that cannot be opened or a row that is missing
        // leaves the right answer in place, and the id is not looked up again.
        auto [at, added] = messageRows_.try_emplace(id, false);
        if (added) try {
                TCursor t;
                t.open(desktop_, ":Quen:Message");
                at->second = t.locate("DialogId", Value(id));
            } catch (const Failure&) {
            }
        return at->second;
    }

    // cls is the class as the message should name it, and what completes the sentence "a ...
    // instance needs".
    void need(bool ok, const Object& o, const std::string& cls, const std::string& what) {
        if (!ok) add(o, Severity::Error, "a " + cls + " instance needs " + what);
    }

    // What each class expects around or inside its instances. At most one branch applies, so a
    // class that fits two would be held only to the first. Except for BShadow, the names are
    // matched exactly, so classes below them are not covered.
    void structure(const Object& o, const std::string& cls, const InstanceName& n) {
        auto is = [&](const char* c) { return sameName(cls, c); };
        if (is("Toggle")) {
            // Only the direct container counts; a field further out does not do.
            const Object* c = o.container();
            need(c && (c->kind() == ObjectKind::Field || c->kind() == ObjectKind::Text), o, cls,
                 "a direct container that holds a value, such as a field");
        } else if (is("TH")) {
            need(inside(o, "HideBox"), o, cls, "an object named HideBox inside it");
        } else if (is("BLatch") || classes_.isA(cls, "BShadow")) {
            // A Note and not an Error, because an instance can rightly do without the pictures.
            if (!beside(o, "btnup") || !beside(o, "btnDown"))
                add(o, Severity::Note,
                    "has no btnup and btnDown pictures beside it, so it shows no pressed look; "
                    "that is right for a host push button");
        } else if (is("DL") || is("DLConfirm")) {
            const Object* lf = beside(o, "ListField");
            need(lf, o, cls, "a ListField beside it");
            const Object* ds = beside(o, "DS");
            // Either source of rows will do. A DS text, when present, is also held against its
            // table below, even if there is a List.
            need(ds || (lf && lf->find("List")), o, cls,
                 "a DS text beside it or a List inside its ListField");
            if (ds) dataSource(*ds, o);
        } else if (is("Ddate")) {
            need(beside(o, "ListField"), o, cls, "a ListField beside it");
        } else if (is("Dlook")) {
            need(beside(o, "ListField"), o, cls, "a ListField beside it");
            // The text of DS is itself the lookup id, so its presence is checked before its row.
            const Object* ds = beside(o, "DS");
            need(ds, o, cls, "a DS text beside it naming its lookup");
            if (ds) lookup(ds->text(), o);
        } else if (is("DField") || is("DF")) {
            need(inside(o, "TheField"), o, cls, "an object named TheField inside it");
            // This class takes the lookup id from its own name: "_DF_State¬4" needs a row "State"
            // in the Lookup table.
            if (is("DF")) lookup(n.own, o);
        } else if (is("LT")) {
            need(o.findChild("TheRecord") || inside(o, "TheRecord"), o, cls,
                 "a record object TheRecord inside it");
            need(beside(o, "RecordBar"), o, cls, "a RecordBar box beside it");
        } else if (is("BConfirm")) {
            need(o.kind() == ObjectKind::Field, o, cls, "to be a field (a check box)");
        }
    }

    // Splits at the last dot, because a table name may hold dots itself: ":Quen:Lookup.Name" is
    // the column "Name" of the table ":Quen:Lookup".
    void dataSource(const Object& ds, const Object& instance) {
        std::string source = ds.text();
        std::size_t dot = source.rfind('.');
        if (dot == std::string::npos) {
            add(instance, Severity::Error, "its DS text \"" + source + "\" is not TABLE.COLUMN");
            return;
        }
        // A table that cannot be opened becomes a finding at the instance, so one bad source does
        // not end the check of the file.
        try {
            TCursor t;
            t.open(desktop_, source.substr(0, dot));
            if (!t.hasField(source.substr(dot + 1)))
                add(instance, Severity::Error,
                    "its DS text names the column \"" + source.substr(dot + 1) +
                        "\", which the table lacks");
        } catch (const Failure& f) {
            add(instance, Severity::Error,
                "its DS text names a table that cannot be opened: " + std::string(f.what()));
        }
    }

    // A missing row and a Lookup table that cannot be opened are told apart in the findings, as
    // they call for different repairs.
    void lookup(const std::string& id, const Object& instance) {
        try {
            TCursor t;
            t.open(desktop_, ":Quen:Lookup");
            if (!t.locate("Lookup_id", Value(id)))
                add(instance, Severity::Error,
                    "its lookup id \"" + id + "\" has no row in the Lookup table");
        } catch (const Failure& f) {
            add(instance, Severity::Error,
                "the Lookup table cannot be opened: " + std::string(f.what()));
        }
    }

    Desktop& desktop_;
    const ClassTree& classes_;
    const DesignSchema& schema_;
    std::string file_;
    // Set anew by checkDesignText for each design, as is pointers_.
    const DesignPositions* positions_ = nullptr;
    const std::map<const Object*, std::string>* pointers_ = nullptr;
    // Tag to the instances that bear it, in walk order, so the first in each list is the one
    // reported.
    std::map<std::string, std::vector<const Object*>> tags_;
    std::vector<const Object*> instances_;
    // These two maps outlast a single checkFile call but not the Checker. DesignChecker::check
    // makes a new one each time, so tables changed between two checks are read afresh.
    std::map<std::string, bool> messageRows_;
    std::map<std::string, Table> tables_;
};

}  // namespace

const char* severityName(Severity s) {
    switch (s) {
        case Severity::Error:
            return "error";
        case Severity::Note:
            return "note";
        case Severity::Info:
            return "info";
    }
    // Reached only by a value outside the enumeration.
    return "?";
}

// Sorted by path, so the order does not hang on how the file system lists the folder. Only the
// exact extension ".json" counts.
std::vector<std::filesystem::path> designFiles(const std::filesystem::path& dir) {
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    for (const FolderEntry& entry : listFolder(dir, ec))
        if (entry.regularFile && entry.path.extension() == ".json") files.push_back(entry.path);
    // Looked at after the loop, so a listing that broke off ends in a failure and not in a list
    // that is silently short.
    if (ec) fail("the designs in " + dir.string() + " cannot be listed: " + ec.message());
    std::sort(files.begin(), files.end());
    return files;
}

// Keeps the class design together with the tree that points into it. Members are destroyed in
// reverse order, so the tree goes before the objects it refers to.
struct DesignChecker::Classes {
    Design design;
    ClassTree tree;
};

// Loads the class form once for all later checks. A class form that names a class twice makes this
// fail, so no checker exists without a sound tree.
DesignChecker::DesignChecker(Desktop& desktop, const DesignSchema& schema)
    : desktop_(desktop), schema_(schema) {
    std::filesystem::path classFile = desktop.aliasDir("Quen") / "Corvane.json";
    Design classDesign = loadDesign(classFile);
    ClassTree tree(*classDesign.root, classFile.string());
    // The class methods bound, as the class form's open would, to look them up.
    if (const ModuleDef* corvane = desktop.findModule("Corvane"); corvane && corvane->install) {
        auto classForm = std::make_shared<OpenForm>(desktop, corvane->name, false);
        // The form shares the class design's root, so the methods bound by install land on the
        // objects that the tree points to. The abstract check finds no methods without this step.
        classForm->setRoot(classDesign.root);
        corvane->install(*classForm);
    }
    // The tree points at the objects and not at the Design that holds them by pointer, so both can
    // be moved without leaving it astray.
    classes_ = std::make_unique<Classes>(Classes{std::move(classDesign), std::move(tree)});
}

// Defined here because destroying classes_ needs the full definition of Classes.
DesignChecker::~DesignChecker() = default;

std::vector<Finding> DesignChecker::check(const std::filesystem::path& file) const {
    // A design removed since the folder was listed is no longer one to check.
    Checker checker(desktop_, classes_->tree, schema_);
    checker.checkFile(file, readText(file));
    // findings is a member, which a plain return would copy.
    return std::move(checker.findings);
}

// Checks text that the caller holds, such as unsaved edits. The file is not read here, but its
// name still labels the findings and gives the module.
std::vector<Finding> DesignChecker::check(const std::filesystem::path& file,
                                          const std::string& text) const {
    Checker checker(desktop_, classes_->tree, schema_);
    checker.checkFile(file, text);
    return std::move(checker.findings);
}

std::vector<Finding> checkDesigns(Desktop& desktop, const DesignSchema& schema,
                                  const std::vector<std::filesystem::path>& files) {
    // One checker serves all files, so the class form is loaded and its methods are bound only
    // once.
    const DesignChecker checker(desktop, schema);
    std::vector<Finding> out;
    for (const auto& f : files) {
        // Results keep the order of files, and within each file the order of the text. A file that
        // has vanished adds nothing.
        std::vector<Finding> found = checker.check(f);
        out.insert(out.end(), std::make_move_iterator(found.begin()),
                   std::make_move_iterator(found.end()));
    }
    return out;
}

}  // namespace quen
