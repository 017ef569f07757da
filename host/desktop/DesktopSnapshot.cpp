// What a person sees, as the JSON the page draws.
#include "host/desktop/Desktop.h"
#include "host/desktop/JsonSnapshotWriter.h"
#include "host/desktop/OpenForm.h"
#include "host/desktop/Snapshot.h"
#include "host/objects/Object.h"

namespace quen {

void Desktop::publish() {
    if (delayed_ || !sink_) return;
    catchUpData(false);
    Snapshot now = describeAll();
    if (published_ && published_->json == now.json) return;  // nothing a person sees changed
    published_ = std::make_unique<Snapshot>(now);
    now.json["version"] = ++snapshotVersion_;
    sink_(std::move(now));
}

void Desktop::setSnapshotSink(std::function<void(Snapshot)> sink) {
    sink_ = std::move(sink);
    published_.reset();
}

Snapshot Desktop::snapshot() const {
    Snapshot out = describeAll();
    out.json["version"] = ++snapshotVersion_;
    return out;
}

Snapshot Desktop::describeAll() const {
    using nlohmann::json;
    json out;
    out["app"] = {{"x", app_.x}, {"y", app_.y}, {"w", app_.w}, {"h", app_.h}};
    out["status"] = status_;
    auto f = focus_.lock();
    out["focus"] = f ? json(f->snapshotId()) : json(nullptr);
    json forms = json::array();
    int index = 0;
    for (const auto& form : forms_) {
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
        // Told only when so: the page then offers to reopen the form.
        if (form->designChanged()) fj["designChanged"] = true;
        json objects = json::array();
        JsonSnapshotWriter writer(objects);
        form->root().describe(writer, form->clientOrigin());
        auto pressed = captured_.lock();
        if (pressed && pressed->showsPressed() && hasMouse(*pressed)) {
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
                         {"buttons", dialogButtons(dialog_->kind)},
                         {"default", dialogDefaultButton(dialog_->kind)}};
    } else {
        out["dialog"] = nullptr;
    }
    if (menu_)
        out["menu"] = {{"items", menu_->items}, {"x", menu_->x}, {"y", menu_->y}};
    else
        out["menu"] = nullptr;
    return Snapshot{std::move(out)};
}

}  // namespace quen
