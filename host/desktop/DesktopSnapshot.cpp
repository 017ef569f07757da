// What a person sees, as the JSON the page draws.
#include "host/desktop/Desktop.h"
#include "host/desktop/JsonSnapshotWriter.h"
#include "host/desktop/JsonText.h"
#include "host/desktop/OpenForm.h"
#include "host/desktop/Snapshot.h"
#include "host/objects/Object.h"

namespace quen {

namespace {

// The few entries the desktop and its forms write of their own.
std::string jsonString(std::string_view value) {
    std::string out;
    appendJsonString(out, value);
    return out;
}
std::string jsonNumber(std::int64_t value) {
    return std::to_string(value);
}
std::string jsonFlag(bool value) {
    return value ? "true" : "false";
}
std::string jsonValue(const nlohmann::json& value) {
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// A merge dialog: its words, whether it may be posted, and per field the values and where the
// merged one comes from.
nlohmann::json mergeJson(const OpenDialog& dialog) {
    using nlohmann::json;
    const RecordMerge& merge = *dialog.merge;
    const MergeWords& w = dialog.words;
    json fields = json::array();
    for (const auto& f : merge.fields()) {
        json field{{"name", f.name},
                   {"began", f.began.asString()},
                   {"stored", f.stored.asString()},
                   {"side", mergeSideName(f.side)}};
        if (!merge.deleting()) {
            field["mine"] = f.mine.asString();
            field["result"] = f.side == RecordMerge::Side::Edited ? f.typed : f.result.asString();
            field["both"] = f.both;
            if (!f.problem.empty()) {
                field["typed"] = f.typed;
                field["problem"] = f.problem;
            }
        }
        fields.push_back(std::move(field));
    }
    return json{{"kind", "merge"},
                {"title", dialog.title},
                {"text", dialog.text},
                {"delete", merge.deleting()},
                {"ready", merge.ready()},
                {"words",
                 {{"field", w.field},
                  {"began", w.began},
                  {"mine", w.mine},
                  {"stored", w.stored},
                  {"result", w.result},
                  {"keep", w.keep},
                  {"take", w.take},
                  {"asked", w.asked},
                  {"post", w.post},
                  {"cancel", w.cancel}}},
                {"fields", std::move(fields)},
                {"serial", dialog.serial}};
}

}  // namespace

void Desktop::publish() {
    if (delayed_ || !sink_) return;
    catchUpData(false);
    Snapshot now = describeAll();
    if (published_ && published_->sameAs(now)) return;  // nothing a person sees changed
    published_ = std::make_unique<Snapshot>(now);
    now.version = ++snapshotVersion_;
    sink_(std::move(now));
}

void Desktop::setSnapshotSink(std::function<void(Snapshot)> sink) {
    sink_ = std::move(sink);
    published_.reset();
}

Snapshot Desktop::snapshot() const {
    Snapshot out = describeAll();
    out.version = ++snapshotVersion_;
    return out;
}

Snapshot Desktop::describeAll() const {
    using nlohmann::json;
    Snapshot out;
    out.entries.push_back(
        {"app", jsonValue(json{{"x", app_.x}, {"y", app_.y}, {"w", app_.w}, {"h", app_.h}})});
    out.entries.push_back({"status", jsonString(status_)});
    if (mayDesign_) out.entries.push_back({"designer", "true"});
    auto f = focus_.lock();
    out.entries.push_back({"focus", f ? jsonString(f->snapshotId()) : "null"});
    auto pressed = captured_.lock();
    const std::string pressedId =
        pressed && pressed->showsPressed() && hasMouse(*pressed) ? pressed->snapshotId() : "";
    int index = 0;
    for (const auto& form : forms_) {
        ++index;
        if (!form->shown() || form->closed()) continue;
        SnapshotForm& fs = out.forms.emplace_back();
        fs.id = "f" + std::to_string(index);
        fs.entries.push_back({"title", jsonString(form->title())});
        const Rect& w = form->window();
        fs.entries.push_back({"x", jsonNumber(std::int64_t{w.x})});
        fs.entries.push_back({"y", jsonNumber(std::int64_t{w.y})});
        fs.entries.push_back({"w", jsonNumber(std::int64_t{w.w})});
        fs.entries.push_back({"h", jsonNumber(std::int64_t{w.h})});
        const char* frame = form->style().frame == WindowFrame::Dialog ? "dialog"
                            : form->style().frame == WindowFrame::None ? "none"
                                                                       : "normal";
        fs.entries.push_back({"frame", jsonString(frame)});
        fs.entries.push_back({"titleBar", jsonFlag(form->style().titleBar)});
        // Told only when so: the page then offers to reopen the form.
        if (form->designChanged()) fs.entries.push_back({"designChanged", "true"});
        JsonSnapshotWriter writer(fs.objects);
        form->root().describe(writer, form->clientOrigin());
        if (!pressedId.empty())
            for (SnapshotObject& o : fs.objects)
                if (o.id == pressedId) o.json.insert(o.json.size() - 1, ",\"pressed\":true");
        if (form->snapshotDecorator()) form->snapshotDecorator()(fs);
    }
    if (dialog_ && dialog_->merge) {
        out.entries.push_back({"dialog", jsonValue(mergeJson(*dialog_))});
    } else if (dialog_) {
        out.entries.push_back(
            {"dialog",
             jsonValue(json{{"kind", dialogKindName(dialog_->kind)},
                            {"title", dialog_->title},
                            {"text", dialog_->kind == DialogKind::View ? viewText_ : dialog_->text},
                            {"buttons", dialogButtons(dialog_->kind)},
                            {"default", dialogDefaultButton(dialog_->kind)},
                            {"serial", dialog_->serial}})});
    } else {
        out.entries.push_back({"dialog", "null"});
    }
    if (menu_) {
        // As a list does, the menu sends only the items it shows.
        json items = json::array();
        for (const std::string& i : menu_->shownItems()) items.push_back(i);
        out.entries.push_back({"menu", jsonValue(json{{"items", std::move(items)},
                                                      {"top", menu_->top},
                                                      {"count", menu_->items.size()},
                                                      {"rows", kMenuRows},
                                                      {"x", menu_->x},
                                                      {"y", menu_->y},
                                                      {"serial", menu_->serial},
                                                      {"current", menu_->current}})});
    } else {
        out.entries.push_back({"menu", "null"});
    }
    return out;
}

}  // namespace quen
