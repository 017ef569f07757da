/*
 * Keeps the open forms and turns each input into events on their objects; a mouse press or an
 * action then gets its default behaviour unless the event came back with an error code. Input is
 * pulled by run() and, nested inside it, by runUntil(), where a dialog or pop-up menu waits within
 * the method that opened it; both hand it to handle(). Events go through raise() to
 * runEventPhases(), which stops a method's Failure there so that the loop goes on. Focus, hover
 * and capture are weak references, and code that continues after an event checks the target's form
 * again, because a method may have closed it. Both loops call idle() before each wait, which sends
 * a snapshot to the sink.
 */
#include "host/Desktop.h"

#include <algorithm>
#include <iostream>

#include "host/Design.h"
#include "host/Object.h"
#include "host/OpenForm.h"

namespace quen {

namespace {

std::string inQuotes(const std::string& s) {
    return "\"" + s + "\"";
}

// A file in dir whose name equals want, letter case ignored; empty when none.
std::filesystem::path findFile(const std::filesystem::path& dir, const std::string& want) {
    // With the error code a directory that cannot be opened gives an empty range instead of an
    // exception, so openForm() reports a missing design.
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec))
        if (entry.is_regular_file() && sameName(entry.path().filename().string(), want))
            return entry.path();
    return {};
}

}  // namespace

Desktop::Desktop(Clock& clock) : clock_(clock) {}

// Whoever still holds one of these forms by shared pointer afterwards finds it marked closed.
Desktop::~Desktop() {
    // Forms go without their close events: the desktop itself is ending.
    for (auto& f : forms_) f->closed_ = true;
    for (auto& l : libraries_) l->closed_ = true;
}

void Desktop::setAlias(std::string_view name, std::filesystem::path dir) {
    aliases_[std::string(name)] = std::move(dir);
}

std::filesystem::path Desktop::aliasDir(std::string_view name) const {
    auto it = aliases_.find(name);
    if (it == aliases_.end()) fail("there is no directory alias " + inQuotes(std::string(name)));
    return it->second;
}

// Splits ":alias:name" into the alias's directory and the name; a spec without a leading colon
// uses the default alias. For ":Quen:TABTEXT" the second colon is at 5, so the alias is the 4
// characters from 1, "Quen", and the name is what follows, "TABTEXT".
std::pair<std::filesystem::path, std::string> Desktop::resolveName(std::string_view spec) const {
    std::string alias = defaultAlias_;
    std::string_view name = spec;
    if (!spec.empty() && spec.front() == ':') {
        std::size_t end = spec.find(':', 1);
        if (end == std::string_view::npos)
            fail(inQuotes(std::string(spec)) + " lacks the \":\" that ends its alias");
        alias = std::string(spec.substr(1, end - 1));
        name = spec.substr(end + 1);
    }
    if (name.empty()) fail(inQuotes(std::string(spec)) + " names nothing");
    // Only the name needs this check: the alias serves as a key into aliases_ and never as part of
    // a path. Two dots are refused anywhere, so "a..b" fails as well.
    if (name.find('/') != std::string_view::npos || name.find('\\') != std::string_view::npos ||
        name.find("..") != std::string_view::npos || name.find('\0') != std::string_view::npos ||
        name.find(':') != std::string_view::npos)
        fail(inQuotes(std::string(spec)) + " would reach outside its alias directory");
    return {aliasDir(alias), std::string(name)};
}

void Desktop::addModule(ModuleDef def) {
    // The name is copied out first because def is moved from in the next statement. A later module
    // of the same name replaces the earlier one.
    std::string name = def.name;
    modules_[name] = std::move(def);
}

// openForm() runs the hook for each design whose document has this key at its top level. Hooks run
// in the order they were added, and two for the same key both run.
void Desktop::addDesignHook(std::string key,
                            std::function<void(OpenForm&, const nlohmann::json&)> hook) {
    designHooks_.emplace_back(std::move(key), std::move(hook));
}

// The order of steps matters: the module and the design hooks bind their methods before data is
// attached, and data is attached to the whole tree before the first open event. The form joins
// forms_ before those events, so its open methods can already find it by title.
OpenForm& Desktop::openForm(std::string_view spec) {
    auto [dir, name] = resolveName(spec);
    std::string base = name;
    // Only the last extension goes: "a.b.json" becomes "a.b", and the design looked for is again
    // "a.b.json".
    if (auto dot = base.rfind('.'); dot != std::string::npos) base = base.substr(0, dot);
    // A design without a module still opens, under the base name and with no methods from an
    // install step. The module key must match exactly, while the design file is found whatever its
    // letter case.
    auto mod = modules_.find(base);
    if (mod != modules_.end() && mod->second.library)
        fail(inQuotes(std::string(spec)) + " is a library, not a form");
    std::filesystem::path file = findFile(dir, base + ".json");
    if (file.empty())
        fail("there is no form " + inQuotes(std::string(spec)) + ": no design file " + base +
             ".json in " + dir.string());
    Design design = loadDesign(file);

    auto form =
        std::make_shared<OpenForm>(*this, mod != modules_.end() ? mod->second.name : base, false);
    form->setTitle(design.title);
    form->setStyle(design.style);
    form->setWindow(design.window);
    form->setRoot(design.root);
    form->shown_ = design.shown;
    if (mod != modules_.end() && mod->second.install) mod->second.install(*form);
    for (const auto& [key, hook] : designHooks_)
        if (design.document.contains(key)) hook(*form, design.document.at(key));
    // The back of forms_ is the front of the screen: findForm(), modalForm() and hitTest() all
    // search from that end.
    forms_.push_back(form);
    transcript_.add("form " + inQuotes(form->title()) + " opened");

    struct Attach {
        static void all(Object& o) {
            o.attachData();
            for (const auto& c : o.children()) all(*c);
        }
    };
    Attach::all(form->root());
    // The form's own open runs first, then its objects, each container before what it contains.
    Event open(EventKind::Open, form->rootPtr());
    raise(open);
    for (const auto& c : form->root().children()) openObjects(*c);
    // The reference stays good for the caller even if an open method has closed the form, because
    // closeForm() leaves it in retired_ until run() is next idle.
    return *form;
}

void Desktop::openObjects(Object& object) {
    // Asked anew for each object, since an earlier open method may have closed the form or taken
    // this object out of it.
    if (object.form() == nullptr || object.form()->closed()) return;
    Event open(EventKind::Open, object.shared_from_this());
    raise(open);
    // Copy: an open method may add or remove objects.
    auto children = object.children();
    for (const auto& c : children) openObjects(*c);
}

// A library has no design file: its root is an empty form object for the module to bind methods
// to. The alias must exist all the same, as resolveName() looks it up. Each call makes a new
// instance, which gets no open event and, being kept outside forms_, is neither drawn nor hit by
// the pointer.
OpenForm& Desktop::openLibrary(std::string_view spec) {
    auto [dir, name] = resolveName(spec);
    auto mod = modules_.find(name);
    if (mod == modules_.end() || !mod->second.library)
        fail("there is no library " + inQuotes(std::string(spec)));
    auto lib = std::make_shared<OpenForm>(*this, mod->second.name, true);
    lib->setRoot(makeObject(ObjectKind::Form, mod->second.name));
    if (mod->second.install) mod->second.install(*lib);
    libraries_.push_back(lib);
    transcript_.add("library " + inQuotes(lib->module()) + " opened");
    return *lib;
}

// Of several open forms with the same title, the frontmost is found.
OpenForm* Desktop::findForm(std::string_view title) const {
    for (auto it = forms_.rbegin(); it != forms_.rend(); ++it)
        if (!(*it)->closed() && (*it)->title() == title) return it->get();
    return nullptr;
}

void Desktop::closeForm(OpenForm& form) {
    // A close method may itself close the form; without closing_ that would raise the close events
    // again without end.
    if (form.closed() || form.closing_) return;
    form.closing_ = true;
    // Holds the form past its removal from forms_. retire() then keeps it longer still, as one of
    // its own methods may be what called this and has yet to return.
    auto keep = form.shared_from_this();
    for (const auto& c : form.root().children()) closeObjects(*c);
    Event close(EventKind::Close, form.rootPtr());
    raise(close);
    // Set only after the close events, because runEventPhases() runs nothing on a closed form.
    form.closed_ = true;
    form.shown_ = false;
    std::erase_if(timers_, [&](const Timer& t) {
        auto o = t.object.lock();
        return !o || o->form() == &form;
    });
    // A reference whose object is gone counts as being on the form, so dead hover entries are
    // dropped in the same pass.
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
    retire(keep);
}

void Desktop::closeObjects(Object& object) {
    // Copied before the event, so the children present when closing began are visited even if the
    // close method removes some. Those left without a form are passed over by runEventPhases().
    auto children = object.children();
    Event close(EventKind::Close, object.shared_from_this());
    raise(close);
    for (const auto& c : children) closeObjects(*c);
}

void Desktop::bringToFront(OpenForm& form) {
    auto it =
        std::find_if(forms_.begin(), forms_.end(), [&](const auto& f) { return f.get() == &form; });
    if (it == forms_.end() || it + 1 == forms_.end()) return;
    // The copy keeps the form alive between the erase and the push.
    auto f = *it;
    forms_.erase(it);
    forms_.push_back(f);
}

void Desktop::retire(std::shared_ptr<OpenForm> form) {
    retired_.push_back(std::move(form));
}

void Desktop::setStatus(std::string text) {
    status_ = std::move(text);
    transcript_.add("status " + inQuotes(status_));
}

// Blocks the calling method in a nested input loop until answerDialog(), pressKey() or an Edit
// input sets dialogAnswer_. Fails, by way of runUntil(), when no source of input is set or the
// input ends first.
std::string Desktop::dialog(DialogKind kind, const std::string& title, const std::string& text) {
    transcript_.add(std::string("dialog ") + dialogKindName(kind) + " " + inQuotes(title) + " " +
                    inQuotes(text));
    // A timer method can open a dialog while another one is waiting. The outer dialog and any
    // answer it already has are set aside here, and Restore puts them back on every way out, also
    // when runUntil() fails.
    auto outer = std::move(dialog_);
    auto outerAnswer = std::move(dialogAnswer_);
    dialog_ = OpenDialog{kind, title, text};
    dialogAnswer_.reset();
    struct Restore {
        Desktop& d;
        std::optional<OpenDialog> dialog;
        std::optional<std::string> answer;
        ~Restore() {
            d.dialog_ = std::move(dialog);
            d.dialogAnswer_ = std::move(answer);
        }
    } restore{*this, std::move(outer), std::move(outerAnswer)};
    runUntil(
        [this] { return dialogAnswer_.has_value(); },
        std::string("an answer to the ") + dialogKindName(kind) + " dialog " + inQuotes(title));
    // Copied now, because Restore overwrites dialogAnswer_ with the outer dialog's answer on
    // return.
    std::string answer = *dialogAnswer_;
    transcript_.add("answer " + answer);
    // These two kinds only inform, so the caller gets an empty string; the transcript still
    // records the button.
    if (kind == DialogKind::Stop || kind == DialogKind::Info) return "";
    return answer;
}

// The caller's text changes only on OK. An Edit input replaces viewText_ and answers OK in one
// step, while pressing the OK button alone hands the text back as it was.
bool Desktop::view(const std::string& title, std::string& text) {
    viewText_ = text;
    std::string answer = dialog(DialogKind::View, title, text);
    if (answer != "OK") return false;
    text = viewText_;
    return true;
}

// Waits in the same nested way as dialog(), with an outer menu set aside and restored. The menu
// opens at the pointer, and an empty result means it was dismissed.
std::string Desktop::popupMenu(const std::vector<std::string>& items) {
    std::string line = "menu";
    for (const auto& i : items) line += " " + inQuotes(i);
    transcript_.add(line);
    auto outer = std::move(menu_);
    auto outerAnswer = std::move(menuAnswer_);
    menu_ = OpenMenu{items, mouse_.x, mouse_.y};
    menuAnswer_.reset();
    struct Restore {
        Desktop& d;
        std::optional<OpenMenu> menu;
        std::optional<std::string> answer;
        ~Restore() {
            d.menu_ = std::move(menu);
            d.menuAnswer_ = std::move(answer);
        }
    } restore{*this, std::move(outer), std::move(outerAnswer)};
    runUntil([this] { return menuAnswer_.has_value(); }, "a choice from the pop-up menu");
    std::string answer = *menuAnswer_;
    transcript_.add(answer.empty() ? "menu dismissed" : "picked " + inQuotes(answer));
    return answer;
}

void Desktop::setTimer(Object& object, int ms, bool repeat) {
    // A repeating timer with period 0 would stay due for ever and keep fireDueTimers() from
    // returning.
    if (ms <= 0) fail("a timer needs a period above 0 ms, not " + std::to_string(ms));
    // An object has one timer at most: setting a new one replaces the old.
    killTimer(object);
    timers_.push_back({object.weak_from_this(), ms, repeat, clock_.nowMs() + ms});
}

void Desktop::killTimer(Object& object) {
    std::erase_if(timers_, [&](const Timer& t) { return t.object.lock().get() == &object; });
}

// Only the change from delayed to not delayed publishes, so ending an inner delay by restoring
// "true" draws nothing. The flag must change first, since publish() does nothing while it is set.
void Desktop::delayScreenUpdates(bool on) {
    bool was = delayed_;
    delayed_ = on;
    if (was && !on) publish();
}

// Gives -1 without timers and 0 for one that is overdue. At time 1000 with timers due at 1200 and
// 1050 the result is 50.
std::int64_t Desktop::msToNextTimer() const {
    if (timers_.empty()) return -1;
    std::int64_t due = timers_.front().due;
    for (const auto& t : timers_) due = std::min(due, t.due);
    return std::max<std::int64_t>(0, due - clock_.nowMs());
}

void Desktop::fireDueTimers() {
    // One timer at a time, earliest first: a handler may set or kill timers.
    for (;;) {
        // Searched afresh on every turn, because the method run below may change timers_ and
        // invalidate the iterator.
        auto due = std::min_element(timers_.begin(), timers_.end(),
                                    [](const Timer& a, const Timer& b) { return a.due < b.due; });
        if (due == timers_.end() || due->due > clock_.nowMs()) return;
        auto object = due->object.lock();
        // The timer is moved on or removed before its method runs, so a method that kills or
        // resets it has the last word. The next time counts from the planned one, not from now, so
        // missed ticks are made up: with period 200, due at 200 and the clock at 650, it fires for
        // 200, 400 and 600 and is next due at 800.
        if (due->repeat)
            due->due += due->period;
        else
            timers_.erase(due);
        if (!object || !object->form() || object->form()->closed()) continue;
        TimerEvent e(EventKind::Timer, object);
        raise(e);
    }
}

// Lets due timers run in the middle of a method; it neither waits nor takes input.
void Desktop::sleep() {
    fireDueTimers();
}

void Desktop::raise(Event& e) {
    if (trace_)
        traceLine("event " + std::string(eventMethodName(e.kind())) + " on " + e.target().path());
    runEventPhases(e);
}

// Runs the form's method first as pre-filter, then the target's own, then, for kinds that bubble,
// those of the containers outwards. An event aimed at the form itself has one phase, not marked as
// pre-filter. Once a method closes the form, the remaining phases are skipped.
void Desktop::runEventPhases(Event& e) {
    Object& target = e.target();
    OpenForm* form = target.form();
    if (!form || form->closed()) return;
    // The method may close the form or remove the target; both must outlive the phases that
    // follow.
    auto keep = form->shared_from_this();
    auto targetKeep = e.targetPtr();
    const char* name = eventMethodName(e.kind());
    auto phase = [&](Object& holder, bool preFilter) {
        if (form->closed()) return;
        const MethodFn* fn = holder.ownMethod(name);
        if (!fn) return;
        e.setPreFilter(preFilter);
        if (trace_)
            traceLine("  " + std::string(name) + (preFilter ? " pre-filter on " : " on ") +
                      holder.path());
        Args args{&e};
        Call call(*this, holder, args);
        // Runs a copy, because the method may bind another one in its own place, which would
        // destroy the function while it runs.
        MethodFn copy = *fn;
        ++callDepth_;
        struct Depth {
            int& d;
            ~Depth() { --d; }
        } depth{callDepth_};
        // A failure ends just this phase: it is reported, and the next phases still run.
        try {
            copy(call);
        } catch (const Failure& f) {
            reportFailure(std::string(name) + " of " + holder.path(), f);
        }
    };
    Object& formObject = form->root();
    if (&target == &formObject) {
        phase(formObject, false);
        return;
    }
    phase(formObject, true);
    phase(target, false);
    if (eventBubbles(e.kind()))
        for (Object* c = target.container(); c && !form->closed(); c = c->container())
            phase(*c, false);
}

void Desktop::pushButton(Object& object) {
    Event e(EventKind::PushButton, object.shared_from_this());
    raise(e);
}

// Raises the action and then, if no method set an error code, offers it to the object and its
// containers outwards until one of them carries it out. A method therefore blocks the default by
// setting an error, which the caller also gets back.
int Desktop::action(Object& object, int id) {
    ActionEvent e(object.shared_from_this(), id);
    raise(e);
    if (e.errorCode() == 0 && object.form() && !object.form()->closed())
        for (Object* o = &object; o; o = o->container())
            if (o->defaultAction(e)) break;
    return e.errorCode();
}

void Desktop::broadcastAction(Object& object, int id) {
    action(object, id);
    // Taken after the object's own action, so children that its method added are included. An
    // error code from one object does not stop the others.
    auto children = object.children();
    for (const auto& c : children) broadcastAction(*c, id);
}

void Desktop::moveTo(Object& object) {
    auto old = focus_.lock();
    if (old.get() == &object) return;
    // Depart is raised while focus_ still names the old object, so its method sees the focus where
    // it was.
    if (old && old->form() && !old->form()->closed()) {
        MoveEvent depart(EventKind::Depart, old);
        raise(depart);
    }
    focus_ = object.weak_from_this();
    typedSinceFocus_ = false;
}

Object* Desktop::focus() const {
    return focus_.lock().get();
}

// Tests just the object's own rectangle, even where something covers it; mouseButton() therefore
// asks hitTest() as well before it raises a click.
bool Desktop::hasMouse(const Object& object) const {
    if (!object.form() || !object.form()->shown() || !object.shownOnScreen()) return false;
    Point o = object.screenOrigin();
    return Rect{o.x, o.y, object.rect().w, object.rect().h}.contains(mouse_);
}

// The frontmost shown form that is being waited for or is modal by its style; while there is one,
// hitTest() passes over all others.
OpenForm* Desktop::modalForm() const {
    for (auto it = forms_.rbegin(); it != forms_.rend(); ++it)
        if ((*it)->shown() && ((*it)->waiting_ > 0 || (*it)->style().modal)) return it->get();
    return nullptr;
}

Object* Desktop::hitTest(Point p) const {
    OpenForm* modal = modalForm();
    for (auto it = forms_.rbegin(); it != forms_.rend(); ++it) {
        OpenForm& f = **it;
        if (!f.shown() || f.closed()) continue;
        if (modal && &f != modal) continue;
        if (!f.window().contains(p)) continue;
        if (Object* h = f.root().hit(p)) return h;
        // A point inside the window but on no object belongs to the form itself.
        return &f.root();
    }
    return nullptr;
}

void Desktop::mouseEvent(EventKind kind, Object& target) {
    MouseEvent e(kind, target.shared_from_this(), mouse_, leftDown_, rightDown_);
    raise(e);
    // Kept for mouseButton(), which skips the default behaviour when a method has set an error.
    lastMouseError_ = e.errorCode();
}

void Desktop::pointerMoved(Point p) {
    mouse_ = p;
    // The position is still recorded, but hover_ stays as it was, so the first move after the
    // dialog or menu closes raises the exits and enters that were held back.
    if (dialog_ || menu_) return;
    std::vector<std::shared_ptr<Object>> chain;
    for (Object* o = hitTest(p); o; o = o->container()) chain.push_back(o->shared_from_this());
    // The chain now runs from the outermost object to the one under the pointer. Exits go from the
    // inside out and enters from the outside in, and an object in both chains gets neither: moving
    // from one button to its neighbour leaves their common page alone.
    std::reverse(chain.begin(), chain.end());
    std::vector<std::shared_ptr<Object>> old;
    for (const auto& w : hover_)
        if (auto o = w.lock()) old.push_back(o);
    auto contains = [](const auto& v, const std::shared_ptr<Object>& o) {
        return std::find(v.begin(), v.end(), o) != v.end();
    };
    hover_.clear();
    for (const auto& o : chain) hover_.push_back(o);
    for (auto it = old.rbegin(); it != old.rend(); ++it)
        if (!contains(chain, *it) && (*it)->form() && !(*it)->form()->closed())
            mouseEvent(EventKind::MouseExit, **it);
    for (const auto& o : chain)
        if (!contains(old, o) && o->form() && !o->form()->closed())
            mouseEvent(EventKind::MouseEnter, *o);
    // While the left button is held, the pressed object gets the moves, even when the pointer has
    // left it.
    auto target = captured_.lock();
    if (!target && !chain.empty()) target = chain.back();
    if (target && target->form() && !target->form()->closed())
        mouseEvent(EventKind::MouseMove, *target);
}

void Desktop::pickListItem(Object& list) {
    int offset = mouse_.y - list.screenOrigin().y;
    // Rows count from 1: a press two and a half rows down gives 2 + 1 = 3. A press below the last
    // row changes nothing.
    int index = offset / kListItemTwips + 1;
    if (index < 1 || index > list.listCount()) return;
    list.setSelection(index);
    Object* field = list.container();
    // A list inside a field sets that field's value, and newValue follows only when the field
    // accepts the edit.
    if (field && field->kind() == ObjectKind::Field) {
        if (field->userEdit(Value(list.listValue()))) {
            Event e(EventKind::NewValue, field->shared_from_this());
            raise(e);
        }
    }
}

void Desktop::mouseButton(InputKind kind) {
    if (dialog_ || menu_) {
        // The forms take no presses now, but a release still ends the press that began
        // before the dialog or menu opened.
        if (kind == InputKind::LeftUp) {
            leftDown_ = false;
            captured_.reset();
        } else if (kind == InputKind::RightUp) {
            rightDown_ = false;
            rightCaptured_.reset();
        }
        return;
    }
    Object* hitObject = hitTest(mouse_);
    switch (kind) {
        case InputKind::LeftDown: {
            if (!hitObject) return;
            auto target = hitObject->shared_from_this();
            leftDown_ = true;
            // Captured before any method runs, so the release goes to this object wherever the
            // pointer is by then. If a method opens a dialog, the release that arrives meanwhile
            // clears it again.
            captured_ = target;
            if (target->form()) bringToFront(*target->form());
            if (target->kind() == ObjectKind::Field) moveTo(*target);
            if (target->kind() == ObjectKind::List) pickListItem(*target);
            if (target->form() && !target->form()->closed())
                mouseEvent(EventKind::MouseDown, *target);
            if (lastMouseError_ == 0)
                for (Object* o = target.get(); o && o->form() && !o->form()->closed();
                     o = o->container())
                    if (o->defaultPress(mouse_)) break;
            return;
        }
        case InputKind::LeftUp: {
            leftDown_ = false;
            auto target = captured_.lock();
            captured_.reset();
            // No live pressed object is left, so the object under the pointer gets the release
            // alone, without default behaviour or click.
            if (!target) {
                if (hitObject) mouseEvent(EventKind::MouseUp, *hitObject);
                return;
            }
            if (!target->form() || target->form()->closed()) return;
            mouseEvent(EventKind::MouseUp, *target);
            // Sliding off the object before letting go cancels the push and the click; it still
            // gets its mouseUp.
            if (!target->form() || target->form()->closed() || !hasMouse(*target)) return;
            if (lastMouseError_ == 0) defaultRelease(*target);
            // Asked again because the default release may have opened, closed or covered
            // something. A click thus comes after the push or edit it caused.
            if (target->form() && !target->form()->closed() && hitTest(mouse_) == target.get())
                mouseEvent(EventKind::MouseClick, *target);
            return;
        }
        case InputKind::RightDown: {
            if (!hitObject) return;
            rightDown_ = true;
            rightCaptured_ = hitObject->weak_from_this();
            mouseEvent(EventKind::MouseRightDown, *hitObject);
            return;
        }
        case InputKind::RightUp: {
            rightDown_ = false;
            auto target = rightCaptured_.lock();
            rightCaptured_.reset();
            // Unlike the left button, a right release without a pressed object still gets its full
            // treatment on the object under the pointer.
            if (!target) target = hitObject ? hitObject->shared_from_this() : nullptr;
            if (!target || !target->form() || target->form()->closed()) return;
            mouseEvent(EventKind::MouseRightUp, *target);
            if (lastMouseError_ == 0 && target->form() && !target->form()->closed())
                defaultRightRelease(*target);
            return;
        }
        case InputKind::DoubleClick: {
            // A whole press and release is played first, so methods for a single click run too.
            // The object is then looked up again, since they may have changed what lies under the
            // pointer.
            mouseButton(InputKind::LeftDown);
            mouseButton(InputKind::LeftUp);
            if (Object* h = hitTest(mouse_)) mouseEvent(EventKind::MouseDouble, *h);
            return;
        }
        default:
            return;
    }
}

void Desktop::defaultRelease(Object& target) {
    if (target.kind() == ObjectKind::Button) {
        pushButton(target);
        return;
    }
    if (target.kind() != ObjectKind::Field) return;
    if (target.display() == FieldDisplay::CheckBox) {
        // Any text other than the checked value counts as unticked, so an empty field becomes
        // ticked at the first click.
        bool ticked = target.text() == target.checkedValue();
        if (target.userEdit(Value(ticked ? target.uncheckedValue() : target.checkedValue()))) {
            Event e(EventKind::NewValue, target.shared_from_this());
            raise(e);
        }
    } else if (target.display() == FieldDisplay::DropDown) {
        Object* list = nullptr;
        for (const auto& c : target.children())
            if (c->kind() == ObjectKind::List) list = c.get();
        if (!list) return;
        // The menu waits in a nested loop in which the form may be closed, hence the hold here and
        // the check after it.
        auto keep = target.shared_from_this();
        std::string picked = popupMenu(list->items());
        if (picked.empty() || target.form() == nullptr || target.form()->closed()) return;
        auto it = std::find(list->items().begin(), list->items().end(), picked);
        list->setSelection(static_cast<int>(it - list->items().begin()) + 1);
        if (target.userEdit(Value(picked))) {
            Event e(EventKind::NewValue, target.shared_from_this());
            raise(e);
        }
    }
}

void Desktop::defaultRightRelease(Object& target) {
    // The host's own menu for a field: copy its value or paste the last copied one.
    if (target.kind() != ObjectKind::Field) return;
    auto keep = target.shared_from_this();
    std::string choice = popupMenu({"Copy", "Paste"});
    if (choice == "Copy") clipboard_ = target.text();
    if (choice == "Paste" && target.form() && !target.form()->closed() &&
        target.userEdit(Value(clipboard_))) {
        Event e(EventKind::NewValue, target.shared_from_this());
        raise(e);
    }
}

void Desktop::typeText(const std::string& text) {
    // While a dialog or menu is open, the forms behind it take no keys.
    if (dialog_ || menu_) return;
    auto target = focus_.lock();
    if (!target || !target->form() || target->form()->closed()) return;
    // The first typing after the focus arrives replaces the whole value.
    std::string value = typedSinceFocus_ ? target->text() + text : text;
    // With a field showing "10", typing "2" and then "5" gives "2" and then "25".
    typedSinceFocus_ = true;
    if (target->userEdit(Value(value))) {
        Event e(EventKind::NewValue, target);
        raise(e);
    }
}

void Desktop::pressKey(const std::string& key) {
    // Enter gives the dialog's first button and Escape its last. An open dialog takes these keys
    // ahead of an open menu.
    if (dialog_ && (key == "Enter" || key == "Escape")) {
        auto buttons = dialogButtons(dialog_->kind);
        dialogAnswer_ = key == "Enter" ? buttons.front() : buttons.back();
        return;
    }
    if (menu_ && key == "Escape") menuAnswer_ = "";
    if (dialog_ || menu_) return;
    auto target = focus_.lock();
    if (!target || !target->form() || target->form()->closed()) return;
    if (key == "Backspace" && target->kind() == ObjectKind::Field) {
        std::string value = target->text();
        if (!value.empty()) value.pop_back();
        // Counts as typing, so the next text is added to the shortened value instead of replacing
        // it.
        typedSinceFocus_ = true;
        if (target->userEdit(Value(value))) {
            Event e(EventKind::NewValue, target);
            raise(e);
        }
        return;
    }
    // Other keys are offered to the focused object and then outwards until one of them uses the
    // key.
    for (Object* o = target.get(); o; o = o->container())
        if (o->handleKey(key)) return;
}

// The caption must equal one of the open dialog's buttons; otherwise this fails and leaves the
// dialog waiting.
void Desktop::answerDialog(const std::string& caption) {
    if (!dialog_) fail("no dialog is open to answer " + inQuotes(caption));
    auto buttons = dialogButtons(dialog_->kind);
    if (std::find(buttons.begin(), buttons.end(), caption) == buttons.end()) {
        std::string list;
        for (const auto& b : buttons) list += " " + inQuotes(b);
        fail("the " + std::string(dialogKindName(dialog_->kind)) + " dialog has no button " +
             inQuotes(caption) + "; its buttons are" + list);
    }
    dialogAnswer_ = caption;
}

void Desktop::handle(const Input& in) {
    switch (in.kind) {
        case InputKind::Move:
            pointerMoved(in.point);
            break;
        case InputKind::LeftDown:
        case InputKind::LeftUp:
        case InputKind::RightDown:
        case InputKind::RightUp:
        case InputKind::DoubleClick:
            mouseButton(in.kind);
            break;
        case InputKind::Key:
            pressKey(in.text);
            break;
        case InputKind::Type:
            typeText(in.text);
            break;
        case InputKind::Answer:
            answerDialog(in.text);
            break;
        case InputKind::Edit:
            if (!dialog_ || dialog_->kind != DialogKind::View)
                fail("no text dialog is open to edit");
            viewText_ = in.text;
            dialogAnswer_ = "OK";
            break;
        case InputKind::Pick:
            if (!menu_) fail("no menu is open to pick " + inQuotes(in.text) + " from");
            if (std::find(menu_->items.begin(), menu_->items.end(), in.text) == menu_->items.end())
                fail("the open menu has no item " + inQuotes(in.text));
            menuAnswer_ = in.text;
            break;
        case InputKind::Dismiss:
            if (!menu_) fail("no menu is open to dismiss");
            menuAnswer_ = "";
            break;
        case InputKind::Advance: {
            auto* manual = dynamic_cast<ManualClock*>(&clock_);
            if (!manual) fail("time can be advanced only on a manual clock");
            std::int64_t end = manual->nowMs() + in.ms;
            // Time stops at each due timer, so every method sees the clock at its own moment.
            // Advancing 500 from 0 with a 200 ms repeating timer stops at 200 and 400, and the
            // line after the loop adds the last 100. With no timers -1 ends the loop at once.
            for (std::int64_t next;
                 (next = msToNextTimer()) >= 0 && manual->nowMs() + next <= end;) {
                manual->advance(next);
                fireDueTimers();
            }
            manual->advance(end - manual->nowMs());
            break;
        }
        case InputKind::Resize:
            app_ = {0, 0, in.point.x, in.point.y};
            break;
    }
}

void Desktop::idle() {
    // Waiting for input ends any delay, so a method that waits in a dialog, or forgot to end its
    // delay, does not leave the user with an old screen.
    delayed_ = false;
    publish();
    // Inside a nested loop, methods of closed forms may still be on the call stack, so those forms
    // are released only from the outermost loop.
    if (loopDepth_ == 0) retired_.clear();
}

void Desktop::run() {
    if (!input_) fail("the desktop has no source of input");
    for (;;) {
        idle();
        // The wait is limited to the time of the next timer. No input therefore means either a
        // timeout, after which timers fire, or the end of the input, which ends the loop.
        auto in = input_->next(*this, "", msToNextTimer());
        if (!in) {
            if (input_->timedOut()) {
                fireDueTimers();
                continue;
            }
            return;
        }
        try {
            handle(*in);
        } catch (const Failure& f) {
            reportFailure("input", f);
        }
    }
}

// Takes input inside a running method until done() holds, which is tested before every wait.
// loopDepth_ tells idle() to keep closed forms alive meanwhile.
void Desktop::runUntil(const std::function<bool()>& done, std::string_view awaiting) {
    if (!input_)
        fail("nothing can answer: the desktop has no source of input, awaiting " +
             std::string(awaiting));
    ++loopDepth_;
    struct Depth {
        int& d;
        ~Depth() { --d; }
    } depth{loopDepth_};
    while (!done()) {
        idle();
        auto in = input_->next(*this, awaiting, msToNextTimer());
        if (!in) {
            if (input_->timedOut()) {
                fireDueTimers();
                continue;
            }
            // Here the end of the input is a failure, unlike in run(): the answer can no longer
            // come, so the waiting method is ended.
            fail("the input ran out while awaiting " + std::string(awaiting));
        }
        // Bad input (a caption the dialog lacks) is refused; the waiting method goes on waiting.
        try {
            handle(*in);
        } catch (const Failure& f) {
            reportFailure("input", f);
        }
    }
}

void Desktop::reportFailure(const std::string& where, const Failure& f) {
    transcript_.add("failure in " + where + ": " + f.what());
    std::cerr << "quen: failure in " << where << ": " << f.what() << "\n";
}

void Desktop::traceLine(const std::string& line) {
    // Two spaces for each method now running: at depth 3 the line starts with 6. The lower bound
    // keeps a negative depth from turning into a huge unsigned count.
    transcript_.add(std::string(static_cast<std::size_t>(std::max(callDepth_, 0)) * 2, ' ') + line);
}

void Desktop::publish() {
    // A held-back update needs no queue: each snapshot describes the whole screen, so the next one
    // covers it.
    if (delayed_ || !sink_) return;
    sink_(snapshot());
}

nlohmann::json Desktop::snapshot() const {
    using nlohmann::json;
    json out;
    out["version"] = ++snapshotVersion_;
    out["app"] = {{"x", app_.x}, {"y", app_.y}, {"w", app_.w}, {"h", app_.h}};
    out["status"] = status_;
    auto f = focus_.lock();
    out["focus"] = f ? json(f->snapshotId()) : json(nullptr);
    json forms = json::array();
    int index = 0;
    for (const auto& form : forms_) {
        // Counted before hidden forms are skipped, so ids follow the place in forms_: with the
        // first of three hidden, the others are "f2" and "f3". Bringing a form to the front
        // changes its id.
        ++index;
        if (!form->shown() || form->closed()) continue;
        json fj;
        fj["id"] = "f" + std::to_string(index);
        fj["title"] = form->title();
        const Rect& w = form->window();
        fj["x"] = w.x;
        fj["y"] = w.y;
        fj["w"] = w.w;
        fj["h"] = w.h;
        const char* frame = form->style().frame == WindowFrame::Dialog ? "dialog"
                            : form->style().frame == WindowFrame::None ? "none"
                                                                       : "normal";
        fj["frame"] = frame;
        fj["titleBar"] = form->style().titleBar;
        json objects = json::array();
        form->root().describe(objects, form->clientOrigin());
        auto pressed = captured_.lock();
        // A held button shows as pressed only while the pointer is on it, which matches the
        // release: let go elsewhere, it is not pushed.
        if (pressed && pressed->kind() == ObjectKind::Button && hasMouse(*pressed)) {
            std::string id = pressed->snapshotId();
            for (auto& o : objects)
                if (o["id"] == id) o["pressed"] = true;
        }
        fj["objects"] = std::move(objects);
        forms.push_back(std::move(fj));
    }
    out["forms"] = std::move(forms);
    if (dialog_) {
        out["dialog"] = {{"kind", dialogKindName(dialog_->kind)},
                         {"title", dialog_->title},
                         {"text", dialog_->kind == DialogKind::View ? viewText_ : dialog_->text},
                         {"buttons", dialogButtons(dialog_->kind)}};
    } else {
        out["dialog"] = nullptr;
    }
    if (menu_)
        out["menu"] = {{"items", menu_->items}, {"x", menu_->x}, {"y", menu_->y}};
    else
        out["menu"] = nullptr;
    return out;
}

}  // namespace quen
