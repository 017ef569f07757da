#include "app/designer/SessionDesigner.h"

#include <algorithm>
#include <map>
#include <mutex>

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
    for (const Designed& d : forms_)
        if (!d.form->closed() && sameName(d.form->title(), title)) return d.designer.get();
    return nullptr;
}

void SessionDesigner::handle(const nlohmann::json& message) {
    if (!message.is_object() || !message.contains("title") || !message.at("title").is_string())
        fail("a design message names its form by \"title\"");
    const std::string title = message.at("title").get<std::string>();
    const std::string op = message.contains("op") && message.at("op").is_string()
                               ? message.at("op").get<std::string>()
                               : "";
    // Forms closed meanwhile are no longer designed.
    std::erase_if(forms_, [](const Designed& d) { return d.form->closed(); });
    auto it = std::find_if(forms_.begin(), forms_.end(),
                           [&](const Designed& d) { return sameName(d.form->title(), title); });
    if (op == "enter") {
        if (it != forms_.end()) return;
        OpenForm* form = desktop_.findForm(title);
        if (!form || form->isLibrary()) fail("no open form is titled " + inQuotes(title));
        const auto dir = desktop_.resolveName(form->openedAs()).first;
        // A person who logged in holds the lock in their own name.
        DesignSetup setup = setup_;
        if (const std::string& person = desktop_.lockOwner().holder(); !person.empty())
            setup.holder = person;
        forms_.push_back({form, std::make_unique<FormDesigner>(*form, dir, setup)});
        return;
    }
    if (it == forms_.end()) fail("the form " + inQuotes(title) + " is not in design mode");
    if (op == "leave") {
        const bool save = message.contains("save") && message.at("save") == true;
        it->designer->saveIfAsked(save);
        OpenForm* form = it->form;
        const std::string spec = form->openedAs();
        forms_.erase(it);
        form->close();
        desktop_.openForm(spec);
        return;
    }
    it->designer->handle(message);
}

}  // namespace quen
