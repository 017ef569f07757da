/*
 * Keeps the forms one desktop has in design mode and drives them from the page's messages: handle
 * enters a form, leaves it, or passes the op to its FormDesigner. Entering may first ask the same
 * person's other session for the design through ParkedDesigns; that request runs as a task on the
 * other desktop's thread, where park stores the design and leaves the form. The map from desktop
 * to SessionDesigner lets such a task find its designer, or learn that it has ended.
 */
#include "app/designer/SessionDesigner.h"

#include <algorithm>
#include <map>
#include <mutex>

#include "app/designer/ParkedDesigns.h"
#include "host/core/Failure.h"
#include "host/core/Name.h"
#include "host/core/Quoted.h"
#include "host/desktop/Desktop.h"
#include "host/desktop/OpenForm.h"

namespace quen {

namespace {

// Each desktop's designer. Desktops run on threads of their own, so the map is guarded; it
// is never destroyed, so that a designer a static holds ends cleanly at exit.
struct Designers {
    std::mutex mutex;
    std::map<const Desktop*, SessionDesigner*> of;
};
Designers& designers() {
    static Designers* all = new Designers;
    return *all;
}

}  // namespace

SessionDesigner::SessionDesigner(Desktop& desktop, DesignSetup setup)
    : desktop_(desktop), setup_(std::move(setup)) {
    std::lock_guard lock(designers().mutex);
    designers().of[&desktop] = this;
    desktop.setMayDesign(true);
}

SessionDesigner::~SessionDesigner() {
    // Cleared by hand because members are destroyed only after this body: the designers thus end
    // while the desktop still allows designing and the map still has its entry.
    forms_.clear();
    desktop_.setMayDesign(false);
    std::lock_guard lock(designers().mutex);
    designers().of.erase(&desktop_);
}

SessionDesigner* SessionDesigner::of(const Desktop& desktop) {
    std::lock_guard lock(designers().mutex);
    auto it = designers().of.find(&desktop);
    return it == designers().of.end() ? nullptr : it->second;
}

FormDesigner* SessionDesigner::designing(const std::string& title) const {
    // A closed form stays in the list until the next message, so it is passed over here.
    for (const Designed& d : forms_)
        if (!d.form->closed() && sameName(d.form->title(), title)) return d.designer.get();
    return nullptr;
}

void SessionDesigner::handle(const nlohmann::json& message) {
    if (!message.is_object() || !message.contains("title") || !message.at("title").is_string())
        fail("a design message names its form by \"title\"");
    const std::string title = message.at("title").get<std::string>();
    // A missing or non-text op becomes empty, which is neither "enter" nor "leave" and so goes on
    // to the form's designer.
    const std::string op = message.contains("op") && message.at("op").is_string()
                               ? message.at("op").get<std::string>()
                               : "";
    // Forms closed meanwhile are no longer designed.
    std::erase_if(forms_, [](const Designed& d) { return d.form->closed(); });
    auto it = std::find_if(forms_.begin(), forms_.end(),
                           [&](const Designed& d) { return sameName(d.form->title(), title); });
    if (op == "enter") {
        // Entering a form already in design mode does nothing, so a repeated message keeps the
        // edits made so far.
        if (it == forms_.end()) enter(title);
        return;
    }
    if (it == forms_.end()) fail("the form " + inQuotes(title) + " is not in design mode");
    if (op == "leave") {
        // Only a JSON true saves; a missing key, 1 or "true" leaves with the unsaved changes
        // dropped. The save comes before leave because a refused one throws while the form is
        // still in the list.
        it->designer->saveIfAsked(message.contains("save") && message.at("save") == true);
        return leave(it);
    }
    it->designer->handle(message);
}

std::string SessionDesigner::person() const {
    // A person who logged in holds the lock in their own name.
    const std::string& person = desktop_.lockOwner().holder();
    return person.empty() ? setup_.holder : person;
}

void SessionDesigner::enter(const std::string& title) {
    OpenForm* form = desktop_.findForm(title);
    if (!form || form->isLibrary()) fail("no open form is titled " + inQuotes(title));
    const auto dir = desktop_.resolveName(form->openedAs()).first;
    DesignSetup setup = setup_;
    setup.holder = person();
    // The same person designing it in a session they left hands it over at once, with its
    // unsaved changes; a wait bounded so that two desktops asking each other cannot hang.
    const auto file = FormDesigner::fileOf(*form, dir);
    auto& parked = ParkedDesigns::ofProgram();
    // Must come before the designer is built, which takes the lock and any parked design. The
    // result is not needed: if the lock was not given back in time, the new designer is read-only.
    if (setup.locks.holder(file) == setup.holder)
        parked.reclaim(file, setup.holder, std::chrono::seconds(5));
    auto designer = std::make_unique<FormDesigner>(*form, dir, setup);
    // The request is called on the asking session's thread, so it captures only copies and touches
    // nothing of this object. The SessionDesigner is looked up when the task runs, as it may have
    // ended by then.
    if (!designer->readOnly() && setup.post)
        parked.holds(file, setup.holder, designer.get(), [post = setup.post, file] {
            return post([file](Desktop& desktop) {
                SessionDesigner* other = SessionDesigner::of(desktop);
                try {
                    if (other) other->park(file);
                } catch (const Failure& f) {
                    desktop.reportFailure("handing a design over to its person", f);
                }
            });
        });
    forms_.push_back({form, std::move(designer)});
}

// The form and its name are copied first, since erasing invalidates the iterator. The designer
// refers to the form, so it ends before the form closes.
void SessionDesigner::leave(std::vector<Designed>::iterator it) {
    OpenForm* form = it->form;
    const std::string spec = form->openedAs();
    forms_.erase(it);
    form->close();
    desktop_.openForm(spec);
}

void SessionDesigner::park(const std::filesystem::path& file) {
    auto it = std::find_if(forms_.begin(), forms_.end(), [&](const Designed& d) {
        return !d.form->closed() && !d.designer->readOnly() && d.designer->editor().file() == file;
    });
    if (it == forms_.end()) return;
    // Taking the editor leaves the designer without one, and editor() would then dereference null,
    // so leave must follow at once.
    ParkedDesigns::ofProgram().park(person(), it->designer->takeEditor());
    leave(it);
}

void SessionDesigner::pageGone() {
    // The files are collected first because park erases from forms_, which would break a loop over
    // it.
    std::vector<std::filesystem::path> held;
    for (const Designed& d : forms_)
        if (!d.form->closed() && !d.designer->readOnly())
            held.push_back(d.designer->editor().file());
    for (const auto& file : held) park(file);
}

}  // namespace quen
