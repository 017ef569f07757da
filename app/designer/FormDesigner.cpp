/*
 * Runs the designing of one open form: it tries for the lock of the design file, passes the page's
 * messages to a DesignEditor and shows the result. Each message handled goes on to show(), which
 * builds the objects anew from the edited document, gives them the ids of their nodes, has the
 * design checked and sets a decorator that adds records and session state to the snapshots. A
 * Failure in an operation becomes a numbered refusal in that state. Without the lock the session
 * can look and reload, but not edit or save.
 */
#include "app/designer/FormDesigner.h"

#include <algorithm>
#include <functional>
#include <map>

#include "app/check/Check.h"
#include "app/designer/AliasTables.h"
#include "app/designer/ClassPalette.h"
#include "app/designer/DesignEdits.h"
#include "app/designer/ParkedDesigns.h"
#include "classform/InstanceName.h"
#include "host/core/Failure.h"
#include "host/desktop/Design.h"
#include "host/desktop/OpenForm.h"
#include "host/desktop/Snapshot.h"
#include "host/objects/BoxObject.h"
#include "host/objects/Object.h"
#include "host/objects/TabStops.h"

namespace quen {

std::filesystem::path FormDesigner::fileOf(const OpenForm& form,
                                           const std::filesystem::path& aliasDir) {
    if (form.designFile().empty())
        fail("the form \"" + form.title() + "\" was not opened from a design file");
    std::error_code ec;
    const auto file = std::filesystem::canonical(form.designFile(), ec);
    const auto dir = std::filesystem::canonical(aliasDir, ec);
    if (ec) fail("the folder of the form's alias cannot be read");
    // Compares the paths part by part, not as text: /data/forms2/a.json does not count as inside
    // /data/forms, since "forms2" and "forms" differ. Reaching the end of dir means that all its
    // parts matched.
    auto [end, _] = std::mismatch(dir.begin(), dir.end(), file.begin(), file.end());
    if (end != dir.end())
        fail("the design of \"" + form.title() +
             "\" lies outside the folder of its alias, and is not designed here");
    return file;
}

namespace {

using nlohmann::json;

// The palette lists the kinds in this order. A name without a branch of its own in paletteKinds()
// is used as the object's type just as it is spelled here.
const char* kKinds[] = {"box",    "text",   "field", "checkBox", "dropDown",  "listBox",
                        "button", "bitmap", "line",  "list",     "tableFrame"};

// What each kind of the palette places, as the loader takes it.
json paletteKinds() {
    auto rect = [](const char* type, int w, int h) {
        return json{{"type", type}, {"x", 0}, {"y", 0}, {"w", w}, {"h", h}};
    };
    json out = json::array();
    for (const char* k : kKinds) {
        const std::string kind = k;
        json object;
        if (kind == "checkBox") {
            // A tick alone says nothing: it comes with its caption beside it.
            object = rect("field", 1800, 255);
            object["display"] = "checkbox";
            json caption = rect("text", 1500, 255);
            // Starts right of the tick and ends with the field: 300 + 1500 = 1800, the field's
            // width.
            caption["x"] = 300;
            caption["text"] = "Check box";
            object["children"] = json::array({caption});
        } else if (kind == "dropDown" || kind == "listBox") {
            object = rect("field", 1500, 300);
            object["display"] = kind == "dropDown" ? "dropdown" : "list";
            json list = rect("list", 1500, 900);
            list["name"] = "List";
            list["items"] = json::array();
            object["children"] = json::array({list});
        } else if (kind == "tableFrame") {
            object = rect("tableFrame", 4500, 1800);
            json record = rect("record", 4500, 255);
            // Puts the record directly under the header, which is 300 high.
            record["y"] = 300;
            record["children"] = json::array({rect("field", 1500, 255)});
            object["children"] = json::array({rect("header", 4500, 300), record});
        } else if (kind == "list") {
            object = rect("list", 1500, 900);
            object["items"] = json::array();
        } else if (kind == "line") {
            object = rect("line", 1500, 0);
        } else {
            // A box comes out as 3000 by 1500, the remaining kinds as 1500 by 300.
            object = rect(k, kind == "box" ? 3000 : 1500, kind == "box" ? 1500 : 300);
            if (kind == "text" || kind == "button")
                object["text"] = kind == "text" ? "Text" : "Button";
        }
        // A box or a field without a frame takes the colour of what lies under it, and is
        // lost from sight once it is not selected.
        if (kind == "box" || kind == "field" || kind == "dropDown" || kind == "listBox" ||
            kind == "tableFrame" || kind == "bitmap")
            object["frame"] = kind == "bitmap" ? "single" : "inside3d";
        // Named after its kind (made unique as it is added), since a Tab order names objects.
        object["name"] = kind;
        out.push_back({{"kind", kind}, {"object", object}});
    }
    return out;
}

// The boxes that the open handler of their class would make buttons, made so: what Tab
// stops at, the design shows as the running form does.
void markButtons(Object& object, const ClassPalette& classes) {
    if (object.kind() == ObjectKind::Box &&
        classes.makesButtons(corvane::classPiece(object.name())))
        object.as<BoxObject>().setActsAsButton(true);
    for (const auto& kid : object.children()) markButtons(*kid, classes);
}

// Each object of the built design takes the id of the node it was built from.
void assignIds(Object& object, const DesignNode& node, bool& hidden) {
    object.setDesignId(node.id);
    if (!object.visible()) {
        hidden = true;
        object.setVisible(true);  // a designer sees what the form hides
    }
    // Objects and nodes are paired by position, so the built tree must keep the document's order
    // of children. If one side has more, the surplus is left alone.
    const auto& kids = object.children();
    for (std::size_t i = 0; i < kids.size() && i < node.children.size(); ++i)
        assignIds(*kids[i], *node.children[i], hidden);
}

}  // namespace

FormDesigner::FormDesigner(OpenForm& form, const std::filesystem::path& aliasDir,
                           const DesignSetup& setup)
    : form_(form),
      setup_(setup),
      editor_(std::make_unique<DesignEditor>(fileOf(form, aliasDir), setup.order, setup.classes)) {
    // The lock is asked for under the editor's path, which fileOf() made canonical, so that
    // sessions reaching the file by different paths meet at the same lock.
    lock_ = setup.locks.take(editor_->file(), setup.holder);
    // Only the holder of the lock looks for a parked editor. One that is found replaces the editor
    // just made, after being given this session's classes.
    if (lock_)
        if (auto kept = ParkedDesigns::ofProgram().take(editor_->file(), setup.holder)) {
            kept->useClasses(setup.classes);
            editor_ = std::move(kept);
        }
    // The name can come back empty when the other designer leaves between the two calls; handle()
    // has a wording for that.
    holder_ = lock_ ? setup.holder : setup.locks.holder(editor_->file());
    // Turned into text once, since each snapshot carries it again. Bytes that are not valid UTF-8
    // are replaced instead of making dump() throw.
    paletteText_ = palette().dump(-1, ' ', false, json::error_handler_t::replace);
    tables_ = aliasTables(form.desktop());
    tablesText_ = tables_.dump(-1, ' ', false, json::error_handler_t::replace);
    if (setup.checker) checker_ = setup.checker();
    form_.setDesigning(true);
    show();
}

FormDesigner::~FormDesigner() {
    // The decorator captures this object, so it must be off the form before the members it reads
    // are destroyed.
    form_.setSnapshotDecorator({});
    form_.setDesigning(false);
    if (lock_) {
        // A copy, because file() refers to a path inside the handle that the next line destroys.
        const auto file = lock_->file();
        lock_.reset();
        ParkedDesigns::ofProgram().letGo(file, this);
    }
}

void FormDesigner::refuse(const std::string& why) {
    refused_ = why;
    // The serial lets the page tell a new refusal from an old one with the same words.
    ++refusals_;
}

void FormDesigner::handle(const json& message) {
    // A missing op, or one that is no string, becomes "" and is refused by the last branch.
    const std::string op = message.contains("op") && message.at("op").is_string()
                               ? message.at("op").get<std::string>()
                               : "";
    try {
        // Checked before any branch runs, so for an onlooker no op but reload gets as far as the
        // editor.
        if (readOnly() && op != "reload")
            fail(holder_.empty() ? "another designer holds this form; you can only look"
                                 : holder_ + " designs this form; you can only look");
        if (op == "edit") {
            editor_->edit(message.contains("edits") ? message.at("edits") : json());
        } else if (op == "undo") {
            if (!editor_->undo()) fail("there is nothing to undo");
        } else if (op == "redo") {
            if (!editor_->redo()) fail("there is nothing to redo");
        } else if (op == "save") {
            saveIfAsked(true);
        } else if (op == "reload") {
            editor_->reload();
            form_.tookUpDesign();
            saveError_.clear();
        } else {
            fail("there is no design op \"" + op + "\"");
        }
    } catch (const Failure& f) {
        refuse(f.what());
    }
    // Reached after a refusal too, so the form shows whatever the document holds by then.
    show();
}

void FormDesigner::saveIfAsked(bool save) {
    if (!save) return;
    // Repeats the check of handle() for callers that ask for a save directly.
    if (readOnly()) fail(holder_ + " designs this form; you can only look");
    try {
        editor_->save();
        // Its own save is no change on disk to offer this form.
        form_.tookUpDesign();
        saveError_.clear();
        ++saves_;
        // The count comes from the last show(), which checked the text as it stood after the
        // latest message.
        errorsSaved_ = errors_;
    } catch (const Failure& f) {
        // Stays in the session's state until a save or reload succeeds; thrown on, it also becomes
        // a refusal when handle() is the caller.
        saveError_ = f.what();
        throw;
    }
}

json FormDesigner::palette() const {
    json classes = json::array();
    for (const auto& c : setup_.classes.classes())
        classes.push_back({{"name", c.name}, {"kind", c.kind}, {"parent", c.parent}});
    // So that the inspector shows a named colour as the form draws it.
    json colors = json::object();
    for (const auto& [name, c] : namedColors()) colors[name] = {c.r, c.g, c.b};
    return {{"kinds", paletteKinds()}, {"classes", classes}, {"colors", colors}};
}

json FormDesigner::entry() const {
    json tabOrder = json::object();
    for (const DesignNode* n : editor_->document().nodes())
        if (n->record.contains("tabOrder") && n->record.at("tabOrder").is_array()) {
            // The record lists names, the page wants ids. A name that no child has is left out:
            // with children "a" and "b", the order "b", "x", "a" gives two ids, that of "b" first.
            json ids = json::array();
            for (const auto& name : n->record.at("tabOrder"))
                for (const auto& kid : n->children)
                    if (name.is_string() && kid->text("name") == name.get<std::string>())
                        ids.push_back(nodeId(kid->id));
            tabOrder[nodeId(n->id)] = ids;
        }
    // Null means there is nothing to tell, such as no refusal or no save so far. For findings,
    // null means that no checker runs, while an empty list means that it found nothing.
    return {{"holder", holder_.empty() ? json() : json(holder_)},
            {"readOnly", readOnly()},
            {"dirty", editor_->dirty()},
            {"undo", editor_->undoCount()},
            {"redo", editor_->redoCount()},
            {"grid", editor_->gridStep()},
            {"saveError", saveError_.empty() ? json() : json(saveError_)},
            {"refused", refusals_ ? json{{"serial", refusals_}, {"message", refused_}} : json()},
            {"tabOrder", tabOrder},
            {"tabStops", tabStops_},
            {"findings", checker_ ? findings_ : json()},
            {"saved", saves_ ? json{{"serial", saves_}, {"errors", errorsSaved_}} : json()}};
}

// What the checker finds in the design as it now stands, each finding on the snapshot id of
// the object it concerns (none for the form's own keys).
void FormDesigner::findFaults(const Object& page) {
    findings_ = json::array();
    errors_ = 0;
    if (!checker_) return;
    // Findings name objects by path, the page by this fixed phrase, so the map leads from both to
    // snapshot ids. The ids must have been assigned before.
    std::map<std::string, std::string> idOfPath{{"the page", page.snapshotId()}};
    std::function<void(const Object&)> walk = [&](const Object& o) {
        // When two objects share a path, emplace keeps the first one met.
        idOfPath.emplace(o.path(), o.snapshotId());
        for (const auto& kid : o.children()) walk(*kid);
    };
    walk(page);
    // Checks the editor's current text, so that unsaved edits are covered as well.
    for (const Finding& f : checker_->check(editor_->file(), editor_->text())) {
        auto id = idOfPath.find(f.path);
        findings_.push_back({{"id", id == idOfPath.end() ? json() : json(id->second)},
                             {"path", f.path},
                             {"severity", severityName(f.severity)},
                             {"line", f.line},
                             {"message", f.message}});
        if (f.severity == Severity::Error) ++errors_;
    }
}

void FormDesigner::show() {
    Design design = editor_->design();
    bool hidden = false;
    Object& page = *design.root->children().front();
    // Must come before setRoot(), while the form still has the old root whose id is carried over.
    design.root->keepSnapshotIdOf(form_.root());
    markButtons(page, setup_.classes);
    // Asked before the hidden objects are shown: the running form's Tab passes them by.
    const std::vector<Object*> stops = tabStops(page);
    assignIds(page, editor_->document().page(), hidden);
    // The stops were gathered earlier but their ids are read only now, after assignIds() has set
    // them.
    tabStops_ = json::array();
    for (const Object* stop : stops) tabStops_.push_back(stop->snapshotId());
    form_.setTitle(design.title);
    // Only the size comes from the design; the window stays at its place on the desktop.
    Rect window = form_.window();
    window.w = design.window.w;
    window.h = design.window.h;
    form_.setWindow(window);
    form_.setRoot(design.root);
    findFaults(page);
    // The records and the design entry, read at each snapshot on the desktop's thread.
    form_.setSnapshotDecorator([this](SnapshotForm& out) {
        // Built afresh for each snapshot, so no pointer to a node is kept while edits add and
        // delete nodes.
        std::map<std::string, const DesignNode*> byId;
        for (const DesignNode* n : editor_->document().nodes()) byId[nodeId(n->id)] = n;
        for (SnapshotObject& o : out.objects) {
            auto it = byId.find(o.id);
            // An object that was not built from a node, such as the form's root, goes out
            // unchanged.
            if (it == byId.end()) continue;
            const DesignNode& n = *it->second;
            std::string extra =
                ",\"design\":" + n.record.dump(-1, ' ', false, json::error_handler_t::replace) +
                ",\"index\":" + std::to_string(n.index());
            // assignIds() made the object visible, so the page learns only from this flag that the
            // running form hides it.
            if (n.record.contains("visible") && n.record.at("visible") == false)
                extra += ",\"hidden\":true";
            // Goes in before the closing brace: {"id":"d17"} becomes
            // {"id":"d17","design":{...},"index":0}. The leading comma relies on the object having
            // a member already.
            o.json.insert(o.json.size() - 1, extra);
        }
        out.entries.push_back(
            {"design", entry().dump(-1, ' ', false, json::error_handler_t::replace)});
        out.entries.push_back({"designPalette", paletteText_});
        out.entries.push_back({"designTables", tablesText_});
    });
}

}  // namespace quen
