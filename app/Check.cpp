/*
 * Loads the class form, turns its boxes into a class tree, then loads each design file and
 * examines every object whose name begins with "_". Such an instance is checked for a well-formed
 * name, a class that the tree knows, and the neighbours or inner objects its class needs. One
 * Checker serves all the files, so findings gather in file order, while saved tags are compared
 * within one file. A design that fails to load becomes a finding; a class form that fails to load,
 * or names a class twice, ends the whole check with a Failure.
 */
#include "app/Check.h"

#include <algorithm>
#include <map>
#include <set>

#include "host/core/Failure.h"
#include "host/core/Name.h"
#include "host/core/Quoted.h"
#include "host/core/Text.h"
#include "host/desktop/Design.h"
#include "host/desktop/Desktop.h"
#include "host/objects/Object.h"
#include "host/tables/TCursor.h"

namespace quen {

namespace {

// The sign "¬" in UTF-8 is two bytes long, so positions after it are reckoned with kTag.size(),
// not 1.
const std::string kTag = "\xC2\xAC";

// The class tree of the class form: every box is a class, its containing box its parent.
// A class named twice is a fault of the class form (inside its own box, it would make the
// tree a cycle).
class ClassTree {
  public:
    ClassTree(const Object& root, std::string source) : source_(std::move(source)) {
        // The root is no class itself. The outermost boxes get "" as their parent, and that empty
        // name is what ends the climb in isA.
        collect(root, "");
    }

    bool has(const std::string& name) const { return parent_.count(folded(name)) > 0; }
    // Throws std::out_of_range for a class the tree lacks, so has() must be asked first, as
    // instance() does.
    std::string canonical(const std::string& name) const { return canonical_.at(folded(name)); }
    // True when cls is ancestor or lies below it.
    bool isA(const std::string& cls, const std::string& ancestor) const {
        // Climbs from cls through its parents, and cls counts as its own ancestor. The first
        // lookup needs a known class; later ones find their key because collect enters a box
        // before the boxes inside it.
        for (std::string c = folded(cls); !c.empty(); c = parent_.at(c))
            if (c == folded(ancestor)) return true;
        return false;
    }

  private:
    void collect(const Object& o, const std::string& parent) {
        for (const auto& c : o.children()) {
            if (c->kind() == ObjectKind::Box) {
                // try_emplace leaves the first entry alone when the name is taken, so the message
                // can give both places, and the failure comes before the parent links are
                // overwritten.
                auto [at, added] = path_.try_emplace(folded(c->name()), c->path());
                if (!added)
                    fail("the class form " + source_ + ": the box " + c->path() +
                         " names the class " + inQuotes(c->name()) + " again, which " + at->second +
                         " is already; a class has one place in the tree");
                parent_[folded(c->name())] = parent;
                canonical_[folded(c->name())] = c->name();
                collect(*c, folded(c->name()));
            } else {
                // An object of another kind adds no level: a box inside it becomes a child of the
                // nearest box around it.
                collect(*c, parent);
            }
        }
    }
    std::string source_;
    std::map<std::string, std::string> parent_;
    std::map<std::string, std::string> canonical_;
    std::map<std::string, std::string> path_;
};

struct InstanceName {
    std::string cls;
    std::string own;
    std::string tag;  // "" when untagged
    std::vector<std::string> faults;
};

// Splits an instance name into class, own name and tag, and gathers faults instead of stopping at
// the first. In "_Toggle_A¬12" the mark stands at byte 9, the tag starts at byte 11 and is "12".
InstanceName parseInstance(const std::string& name) {
    InstanceName n;
    std::vector<std::string> pieces = breakApart(name, "_");
    n.cls = pieces.size() > 1 ? pieces[1] : "";
    std::size_t tags = 0;
    for (std::size_t at = name.find(kTag); at != std::string::npos; at = name.find(kTag, at + 1))
        ++tags;
    // The search starts at 1 to pass over the leading "_", so "_Toggle" is at fault and "_Toggle_"
    // is not.
    if (name.find('_', 1) == std::string::npos)
        n.faults.push_back(
            "lacks the second \"_\" that ends its class piece; registering it would "
            "put its tag into the class piece");
    if (tags > 1) n.faults.push_back("holds more than one \"\xC2\xAC\"");
    std::size_t at = name.find(kTag);
    if (at != std::string::npos) {
        std::size_t start = at + kTag.size();
        // The tag runs to the next mark or to the end of the name; "¬1¬2" gives "1", besides the
        // fault for having two marks.
        std::size_t end = name.find(kTag, start);
        n.tag = name.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // all_of is true for an empty range, so an empty tag has to be ruled out separately.
        bool digits = !n.tag.empty() && std::all_of(n.tag.begin(), n.tag.end(),
                                                    [](char c) { return c >= '0' && c <= '9'; });
        // A leading zero is at fault unless it is the whole number: "0" passes, "012" does not.
        if (!digits || (n.tag.size() > 1 && n.tag[0] == '0'))
            n.faults.push_back("bears the tag \"" + n.tag + "\", which is not a handle number");
    }
    std::string third = pieces.size() > 2 ? pieces[2] : "";
    n.own = breakApart(third, kTag).empty() ? "" : breakApart(third, kTag)[0];
    // When the third piece begins with the mark there is no own name, and text from the tag must
    // not be taken for one.
    if (third.rfind(kTag, 0) == 0) n.own.clear();
    // A class piece that still holds the tag, such as "Toggle¬3", is cut back to "Toggle", so the
    // class can be looked up although the name is at fault.
    if (n.cls.find(kTag) != std::string::npos) n.cls = n.cls.substr(0, n.cls.find(kTag));
    return n;
}

// Walks designs and collects findings. It keeps references to the desktop and the class tree, so
// both must outlive it.
class Checker {
  public:
    Checker(Desktop& desktop, const ClassTree& classes) : desktop_(desktop), classes_(classes) {}

    void checkFile(const std::filesystem::path& file) {
        // Set before loading, because add() stamps it on each finding, the one for a failed load
        // included.
        file_ = file.filename().string();
        Design design;
        try {
            design = loadDesign(file);
        } catch (const Failure& f) {
            add(file_, Severity::Error, f.what());
            return;
        }
        // Equal tags in different designs are not reported, so the table starts empty for each
        // file.
        tags_.clear();
        for (const auto& c : design.root->children()) walk(*c);
        for (const auto& [tag, paths] : tags_)
            if (paths.size() > 1) {
                // The finding is placed on the first object met in the walk and lists the rest:
                // paths a, b and c give one finding at a that names "b, c".
                std::string others;
                for (std::size_t i = 1; i < paths.size(); ++i)
                    others += (i > 1 ? ", " : "") + paths[i];
                add(paths.front(), Severity::Info,
                    "shares the saved tag " + tag + " with " + others +
                        "; they share one set of variables");
            }
    }

    std::vector<Finding> findings;

  private:
    void add(const std::string& path, Severity s, std::string message) {
        findings.push_back({file_, path, s, std::move(message)});
    }

    // Visits an object before its children and goes on into instances too, so an instance nested
    // in another is checked as well.
    void walk(const Object& o) {
        if (!o.name().empty() && o.name()[0] == '_') instance(o);
        for (const auto& c : o.children()) walk(*c);
    }

    void instance(const Object& o) {
        std::string path = o.path();
        InstanceName n = parseInstance(o.name());
        for (const auto& f : n.faults) add(path, Severity::Error, "the instance name " + f);
        // Recorded before the class is looked up, so instances of an unknown class still take part
        // in the shared-tag check.
        if (!n.tag.empty()) tags_[n.tag].push_back(path);
        if (!classes_.has(n.cls)) {
            add(path, Severity::Error,
                "the class \"" + n.cls +
                    "\" is not a class object of the class form; the instance will "
                    "not respond to any event");
            return;
        }
        structure(o, classes_.canonical(n.cls), n, path);
    }

    static const Object* inside(const Object& o, const char* name) { return o.find(name); }
    // Looks among the children of the object's own container; an object without a container has
    // nothing beside it.
    static const Object* beside(const Object& o, const char* name) {
        return o.container() ? o.container()->findChild(name) : nullptr;
    }

    void need(bool ok, const std::string& path, const std::string& cls, const std::string& what) {
        if (!ok) add(path, Severity::Error, "a " + cls + " instance needs " + what);
    }

    // Checks what the class needs around or inside the instance. The first matching branch wins,
    // so a class below BShadow takes that branch even if a later one names it. A class without a
    // branch has no needs checked. cls must be in the tree, since isA climbs from it.
    void structure(const Object& o, const std::string& cls, const InstanceName& n,
                   const std::string& path) {
        auto is = [&](const char* c) { return sameName(cls, c); };
        if (is("Toggle")) {
            const Object* c = o.container();
            need(c && (c->kind() == ObjectKind::Field || c->kind() == ObjectKind::Text), path, cls,
                 "a direct container that holds a value, such as a field");
        } else if (is("TH")) {
            need(inside(o, "HideBox"), path, cls, "an object named HideBox inside it");
        } else if (is("BLatch") || classes_.isA(cls, "BShadow")) {
            if (!beside(o, "btnup") || !beside(o, "btnDown"))
                add(path, Severity::Note,
                    "has no btnup and btnDown pictures beside it, so it shows no pressed look; "
                    "that is right for a host push button");
        } else if (is("DL") || is("DLConfirm")) {
            const Object* lf = beside(o, "ListField");
            need(lf, path, cls, "a ListField beside it");
            const Object* ds = beside(o, "DS");
            // Either source will do. With neither a ListField nor a DS, both needs are reported.
            need(ds || (lf && lf->find("List")), path, cls,
                 "a DS text beside it or a List inside its ListField");
            if (ds) dataSource(*ds, path);
        } else if (is("Ddate")) {
            need(beside(o, "ListField"), path, cls, "a ListField beside it");
        } else if (is("Dlook")) {
            need(beside(o, "ListField"), path, cls, "a ListField beside it");
            const Object* ds = beside(o, "DS");
            need(ds, path, cls, "a DS text beside it naming its lookup");
            if (ds) lookup(ds->text(), path);
        } else if (is("DField") || is("DF")) {
            need(inside(o, "TheField"), path, cls, "an object named TheField inside it");
            // A DF takes its lookup id from its own name, where a Dlook takes it from the DS text;
            // a DField has no id to check.
            if (is("DF")) lookup(n.own, path);
        } else if (is("LT")) {
            need(o.findChild("TheRecord") || inside(o, "TheRecord"), path, cls,
                 "a record object TheRecord inside it");
            need(beside(o, "RecordBar"), path, cls, "a RecordBar box beside it");
        } else if (is("BConfirm")) {
            need(o.kind() == ObjectKind::Field, path, cls, "to be a field (a check box)");
        }
    }

    void dataSource(const Object& ds, const std::string& path) {
        std::string source = ds.text();
        // Splits at the last dot, so the table part may hold dots: "stock.db.Price" gives the
        // table "stock.db" and the column "Price".
        std::size_t dot = source.rfind('.');
        if (dot == std::string::npos) {
            add(path, Severity::Error, "its DS text \"" + source + "\" is not TABLE.COLUMN");
            return;
        }
        // A Failure from the table becomes a finding on this instance, and the walk goes on to the
        // next object.
        try {
            TCursor t;
            t.open(desktop_, source.substr(0, dot));
            if (!t.hasField(source.substr(dot + 1)))
                add(path, Severity::Error,
                    "its DS text names the column \"" + source.substr(dot + 1) +
                        "\", which the table lacks");
        } catch (const Failure& f) {
            add(path, Severity::Error,
                "its DS text names a table that cannot be opened: " + std::string(f.what()));
        }
    }

    void lookup(const std::string& id, const std::string& path) {
        try {
            TCursor t;
            t.open(desktop_, ":Quen:Lookup");
            // A missing row and a table that cannot be opened give different findings, so a bad id
            // can be told from a bad setup.
            if (!t.locate("Lookup_id", Value(id)))
                add(path, Severity::Error,
                    "its lookup id \"" + id + "\" has no row in the Lookup table");
        } catch (const Failure& f) {
            add(path, Severity::Error,
                "the Lookup table cannot be opened: " + std::string(f.what()));
        }
    }

    Desktop& desktop_;
    const ClassTree& classes_;
    std::string file_;
    std::map<std::string, std::vector<std::string>> tags_;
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
    // Reached only by a value outside the enumerators; without it the function would end without
    // returning.
    return "?";
}

std::vector<std::filesystem::path> designFiles(const std::filesystem::path& dir) {
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    // The calls given ec report through it instead of throwing. A failure to open or advance ends
    // the loop and is raised below, so a partial list is never returned.
    for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file(ec) && it->path().extension() == ".json")
            files.push_back(it->path());
    if (ec) fail("the designs in " + dir.string() + " cannot be listed: " + ec.message());
    // Directory order is unspecified; sorting gives the findings a steady order.
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<Finding> checkDesigns(Desktop& desktop,
                                  const std::vector<std::filesystem::path>& files) {
    std::filesystem::path classFile = desktop.aliasDir("Quen") / "Corvane.json";
    Design classForm = loadDesign(classFile);
    ClassTree classes(*classForm.root, classFile.string());
    Checker checker(desktop, classes);
    for (const auto& f : files) checker.checkFile(f);
    // A member is not moved implicitly on return, so without std::move the whole list would be
    // copied.
    return std::move(checker.findings);
}

}  // namespace quen
