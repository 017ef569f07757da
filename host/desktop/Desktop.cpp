/*
 * Turns names into forms and takes them down again. A spec is split into alias and name, the alias
 * gives a folder, and openForm builds a form from the design found there, applies its module and
 * the design hooks, then raises the open events. closeForm goes the other way: it raises the close
 * events, drops the timers and pointers that lead into the form, and hands it to retired_. The
 * order of forms_ is the z-order that searching, closing and raising to the front rely on.
 * Aliases, modules and hooks must be registered before the form that needs them is opened.
 */
#include "host/desktop/Desktop.h"

#include <algorithm>
#include <iostream>

#include "host/core/Constants.h"
#include "host/core/Folder.h"
#include "host/core/Quoted.h"
#include "host/desktop/Design.h"
#include "host/desktop/OpenForm.h"
#include "host/desktop/Snapshot.h"
#include "host/objects/MethodRun.h"
#include "host/objects/Object.h"
#include "host/tables/MessageTable.h"
#include "host/tables/TCursor.h"

namespace quen {

namespace {

// A file in dir whose name equals want, letter case ignored; empty when none.
std::filesystem::path findFile(const std::filesystem::path& dir, const std::string& want) {
    std::error_code ec;
    for (const FolderEntry& entry : listFolder(dir, ec))
        if (entry.regularFile && sameName(entry.path.filename().string(), want)) return entry.path;
    return {};
}

}  // namespace

// Constructor and destructor stand here because the header only declares MessageTable and
// Snapshot, and a unique_ptr needs the whole type to delete what it holds.
Desktop::Desktop(Clock& clock)
    : clock_(clock),
      failureLog_(clock, std::cerr),
      tables_(std::make_unique<TableCache>()),
      messages_(std::make_unique<MessageTable>()) {}

Desktop::~Desktop() {
    // Forms go without their close events: the desktop itself is ending.
    for (auto& f : forms_) f->closed_ = true;
    for (auto& l : libraries_) l->closed_ = true;
}

void Desktop::setAlias(std::string_view name, AliasTarget target) {
    // Setting an alias again assigns in place: a reference got earlier from aliasTarget then shows
    // the new target, and aliasNames keeps the spelling first given.
    aliases_.insert_or_assign(std::string(name), std::move(target));
    ++namesVersion_;
}

std::vector<std::string> Desktop::aliasNames() const {
    std::vector<std::string> names;
    for (const auto& [name, target] : aliases_) names.push_back(name);
    return names;
}

const AliasTarget& Desktop::aliasTarget(std::string_view name) const {
    auto it = aliases_.find(name);
    if (it == aliases_.end()) fail("there is no directory alias " + inQuotes(std::string(name)));
    return it->second;
}

std::filesystem::path Desktop::aliasDir(std::string_view name) const {
    const AliasTarget& target = aliasTarget(name);
    if (const auto* database = std::get_if<DatabaseUrl>(&target))
        fail("the alias " + inQuotes(std::string(name)) + " names the database " +
             database->redacted() + ", not a folder");
    return std::get<std::filesystem::path>(target);
}

std::pair<std::filesystem::path, std::string> Desktop::resolveName(std::string_view spec) const {
    auto [alias, name] = splitName(spec);
    return {aliasDir(alias), std::move(name)};
}

std::pair<AliasTarget, std::string> Desktop::resolveTableName(std::string_view spec) const {
    auto [alias, name] = splitName(spec);
    return {aliasTarget(alias), std::move(name)};
}

// ":Work:Orders" gives "Work" and "Orders"; plain "Orders" gives the default alias and "Orders".
// "::Orders" gives an empty alias, which is looked up as it stands and does not fall back to the
// default.
std::pair<std::string, std::string> Desktop::splitName(std::string_view spec) const {
    std::string alias = defaultAlias_;
    std::string_view name = spec;
    if (!spec.empty() && spec.front() == ':') {
        std::size_t end = spec.find(':', 1);
        if (end == std::string_view::npos)
            fail(inQuotes(std::string(spec)) + " lacks the \":\" that ends its alias");
        alias = std::string(spec.substr(1, end - 1));
        name = spec.substr(end + 1);
    }
    // Reached by an empty spec and by one such as ":Work:" that ends with its alias.
    if (name.empty()) fail(inQuotes(std::string(spec)) + " names nothing");
    // Callers join the name to a folder, so separators, a further colon and a NUL are refused.
    // ".." is refused anywhere in the name, so "a..b" fails too. The alias needs no such test,
    // being only a key into aliases_.
    if (name.find('/') != std::string_view::npos || name.find('\\') != std::string_view::npos ||
        name.find("..") != std::string_view::npos || name.find('\0') != std::string_view::npos ||
        name.find(':') != std::string_view::npos)
        fail(inQuotes(std::string(spec)) + " would reach outside its alias directory");
    return {std::move(alias), std::string(name)};
}

void Desktop::addModule(ModuleDef def) {
    std::string name = def.name;
    // Registering a name again replaces its definition; forms already open keep what the earlier
    // install gave them.
    modules_[name] = std::move(def);
}

const ModuleDef* Desktop::findModule(std::string_view name) const {
    auto it = modules_.find(std::string(name));
    return it == modules_.end() ? nullptr : &it->second;
}

void Desktop::addDesignHook(std::string key,
                            std::function<void(OpenForm&, const DesignValue&)> hook) {
    // Hooks run in the order they were added, and several may wait for the same key.
    designHooks_.emplace_back(std::move(key), std::move(hook));
}

OpenForm& Desktop::openForm(std::string_view spec) {
    auto [dir, name] = resolveName(spec);
    std::string base = name;
    // Only the last extension is cut: "Orders.v2.json" becomes "Orders.v2", whose design file is
    // then "Orders.v2.json".
    if (auto dot = base.rfind('.'); dot != std::string::npos) base = base.substr(0, dot);
    // A form needs no module: without one it opens from its design alone and takes base as its
    // module name.
    auto mod = modules_.find(base);
    if (mod != modules_.end() && mod->second.library)
        fail(inQuotes(std::string(spec)) + " is a library, not a form");
    std::filesystem::path file = findFile(dir, base + ".json");
    if (file.empty())
        fail("there is no form " + inQuotes(std::string(spec)) + ": no design file " + base +
             ".json in " + dir.string());
    std::error_code ec;
    // Taken before the design is read, so that a write during loading leaves the file newer than
    // the time noted here. With ec given, a time that cannot be read does not stop the opening.
    const auto written = std::filesystem::last_write_time(file, ec);
    Design design = loadDesign(file);

    auto form =
        std::make_shared<OpenForm>(*this, mod != modules_.end() ? mod->second.name : base, false);
    form->openedAs_ = std::string(spec);
    form->designFile_ = file;
    form->designTime_ = written;
    form->setTitle(design.title);
    form->setStyle(design.style);
    form->setWindow(design.window);
    form->setRoot(design.root);
    form->shown_ = design.shown;
    // The install comes after setRoot, so it finds the design's objects in place, and before any
    // event is raised, so its methods are there for the first open.
    if (mod != modules_.end() && mod->second.install) mod->second.install(*form);
    for (const auto& [key, hook] : designHooks_)
        if (auto value = design.values.find(key); value != design.values.end())
            hook(*form, value->second);
    // Listed before its open events run, so that an open method can already find the form by its
    // title; at the end of forms_ it is topmost.
    forms_.push_back(form);
    transcript_.add("form " + inQuotes(form->title()) + " opened");

    // Data is attached throughout the tree before the first open event, so an open method may use
    // any object of the form, not only those opened before it.
    struct Attach {
        static void all(Object& o) {
            o.attachData();
            for (const auto& c : o.children()) all(*c);
        }
    };
    Attach::all(form->root());
    Event open(EventKind::Open, form->rootPtr());
    raise(open);
    for (const auto& c : form->root().children()) openObjects(*c);
    return *form;
}

void Desktop::openObjects(Object& object) {
    // An open method that ran earlier may have closed the form; the objects still to come then get
    // no open event.
    if (object.form() == nullptr || object.form()->closed()) return;
    Event open(EventKind::Open, object.shared_from_this());
    raise(open);
    // Copy: an open method may add or remove objects.
    auto children = object.children();
    for (const auto& c : children) openObjects(*c);
}

void Desktop::catchUpData(bool askFiles) {
    for (const auto& form : forms_)
        if (!form->closed()) form->catchUpData(askFiles);
}

OpenForm& Desktop::openLibrary(std::string_view spec) {
    // The folder is not used, yet an unknown alias or one naming a database still fails here.
    // Unlike openForm, this keeps any extension as part of the module name.
    auto [dir, name] = resolveName(spec);
    auto mod = modules_.find(name);
    if (mod == modules_.end() || !mod->second.library)
        fail("there is no library " + inQuotes(std::string(spec)));
    auto lib = std::make_shared<OpenForm>(*this, mod->second.name, true);
    // A library has no design, so it gets a bare form object as its root. Each call makes a new
    // instance, and no open event is raised.
    lib->setRoot(makeObject(ObjectKind::Form, mod->second.name));
    if (mod->second.install) mod->second.install(*lib);
    libraries_.push_back(lib);
    transcript_.add("library " + inQuotes(lib->module()) + " opened");
    return *lib;
}

OpenForm* Desktop::findForm(std::string_view title) const {
    for (auto it = forms_.rbegin(); it != forms_.rend(); ++it)
        if (!(*it)->closed() && (*it)->title() == title) return it->get();
    return nullptr;
}

void Desktop::reopenForm(OpenForm& form) {
    const std::string title = form.title();
    if (form.designFile().empty())
        fail("the form " + inQuotes(title) + " has no design file to reopen");
    // The new design is read first, so that one that does not load leaves the running form.
    const std::string notLoading = "The design of " + inQuotes(title) + " does not load";
    try {
        loadDesign(form.designFile());
    } catch (const Failure& f) {
        setStatus(notLoading + "; the form runs on: " + f.what());
        return;
    }
    // Mended, it loads: what the status line said of it no longer holds.
    if (status_.starts_with(notLoading)) setStatus("");
    // Copied out now, since the form is closed before these are used.
    const std::string spec = form.openedAs();
    const std::string designFile = form.designFile().string();
    const Rect placed = form.window();
    closeForm(form);
    OpenForm& fresh = openForm(spec);
    // The window stays where the person had it.
    const Rect& designed = fresh.window();
    // Position comes from the old window, size from the new design: a window at 1000, 500 whose
    // design now says 7000 by 4000 ends as 1000, 500, 7000, 4000.
    fresh.setWindow({placed.x, placed.y, designed.w, designed.h});
    notice(DesktopNotice::Kind::DesignReloaded,
           inQuotes(title) + " reopened with its design " + designFile);
}

void Desktop::closeForm(OpenForm& form) {
    if (form.closed() || form.closing_) return;
    // Set before any event is raised, so that a close method which closes its own form returns at
    // once instead of starting over.
    form.closing_ = true;
    // Holds the form once forms_ lets go of it, until retire takes it over.
    auto keep = form.shared_from_this();
    // The reverse of opening: the objects get their close events first, the form last, while the
    // form still counts as open and is still in forms_.
    for (const auto& c : form.root().children()) closeObjects(*c);
    Event close(EventKind::Close, form.rootPtr());
    raise(close);
    form.closed_ = true;
    form.shown_ = false;
    std::erase_if(timers_, [&](const Timer& t) {
        auto o = t.object.lock();
        return !o || o->form() == &form;
    });
    // True for an expired or empty pointer as well, so the same pass clears out objects that are
    // already gone.
    auto onForm = [&](const std::weak_ptr<Object>& w) {
        auto o = w.lock();
        return !o || o->form() == &form;
    };
    std::erase_if(hover_, onForm);
    if (onForm(captured_)) captured_.reset();
    if (onForm(rightCaptured_)) rightCaptured_.reset();
    if (onForm(focus_)) focus_.reset();
    std::erase_if(forms_, [&](const auto& f) { return f.get() == &form; });
    transcript_.add("form " + inQuotes(form.title()) + " closed");
    // What the status line said belonged to the forms a person saw; with none left in
    // sight it says nothing.
    if (std::none_of(forms_.begin(), forms_.end(), [](const auto& f) { return f->shown(); }))
        status_.clear();
    retire(keep);
}

bool Desktop::editing() const {
    std::vector<const Object*> left;
    for (const auto& form : forms_)
        if (!form->closed()) left.push_back(&form->root());
    while (!left.empty()) {
        const Object* o = left.back();
        left.pop_back();
        if (o->isEdit()) return true;
        for (const auto& child : o->children()) left.push_back(child.get());
    }
    return false;
}

void Desktop::closeEveryForm() {
    // Searched afresh after each close, because close methods may themselves open or close forms
    // and so change forms_.
    auto next = [this]() -> std::shared_ptr<OpenForm> {
        for (bool shown : {true, false})
            for (auto it = forms_.rbegin(); it != forms_.rend(); ++it)
                if ((*it)->shown() == shown && !(*it)->closed()) return *it;
        return nullptr;
    };
    for (auto form = next(); form; form = next()) {
        closeForm(*form);
        // A form that stays open, refusing its close, would be asked for ever.
        if (!form->closed()) return;
    }
}

void Desktop::closeObjects(Object& object) {
    // Copied because a close method may change the children. The object's data is detached only
    // after its own close event, so that its method can still use it.
    auto children = object.children();
    Event close(EventKind::Close, object.shared_from_this());
    raise(close);
    object.detachData();
    for (const auto& c : children) closeObjects(*c);
}

void Desktop::bringToFront(OpenForm& form) {
    auto it =
        std::find_if(forms_.begin(), forms_.end(), [&](const auto& f) { return f.get() == &form; });
    // Nothing to do for a form no longer listed, or one already on top.
    if (it == forms_.end() || it + 1 == forms_.end()) return;
    auto f = *it;
    forms_.erase(it);
    forms_.push_back(f);
}

void Desktop::retire(std::shared_ptr<OpenForm> form) {
    retired_.push_back(std::move(form));
}

void Desktop::notice(DesktopNotice::Kind kind, std::string text) {
    if (noticeListener_) noticeListener_({kind, std::move(text)});
}

void Desktop::reportFailure(const std::string& where, const Failure& f) {
    // The error code decides only the kind of notice. The transcript gets every failure, while
    // stderr depends on failuresToStderr_.
    notice(isStoreFault(f.code()) ? DesktopNotice::Kind::StoreFailed : DesktopNotice::Kind::Failure,
           where + ": " + f.what());
    transcript_.add("failure in " + where + ": " + f.what());
    if (failuresToStderr_) failureLog_.write("quen: failure in " + where + ": " + f.what());
}

void Desktop::traceLine(const std::string& line) {
    // Two spaces for each method call under way: at depth 3 the line starts with six.
    transcript_.add(std::string(static_cast<std::size_t>(MethodRun::depth()) * 2, ' ') + line);
}

}  // namespace quen
