#include "app/designer/SessionDesigner.h"

#include <algorithm>

#include "host/core/Failure.h"
#include "host/core/Name.h"
#include "host/core/Quoted.h"
#include "host/desktop/Desktop.h"
#include "host/desktop/OpenForm.h"

namespace quen {

SessionDesigner::SessionDesigner(Desktop& desktop, DesignSetup setup)
    : desktop_(desktop), setup_(std::move(setup)) {}

SessionDesigner::~SessionDesigner() = default;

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
        forms_.push_back({form, std::make_unique<FormDesigner>(*form, dir, setup_)});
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
