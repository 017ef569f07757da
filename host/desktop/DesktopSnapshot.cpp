// What a person sees, as the JSON the page draws, and its publishing by what changed.
#include <unordered_set>

#include "host/desktop/Desktop.h"
#include "host/desktop/JsonSnapshotWriter.h"
#include "host/desktop/JsonText.h"
#include "host/desktop/OpenForm.h"
#include "host/desktop/Snapshot.h"
#include "host/desktop/SnapshotChange.h"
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
// Text that is not valid UTF-8 gets replacement characters here; by default dump() would throw,
// and one bad byte in a field value would stop the whole snapshot.
std::string jsonValue(const nlohmann::json& value) {
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// A merge dialog: its words, whether it may be posted, and per field the values and where the
// merged one comes from.
nlohmann::json mergeJson(const OpenDialog& dialog) {
    using nlohmann::json;
    // The caller must have checked that dialog.merge is set, as describeEntries does; it is
    // dereferenced without a test.
    const RecordMerge& merge = *dialog.merge;
    const MergeWords& w = dialog.words;
    json fields = json::array();
    for (const auto& f : merge.fields()) {
        json field{{"name", f.name},
                   {"began", f.began.asString()},
                   {"stored", f.stored.asString()},
                   {"side", mergeSideName(f.side)}};
        // A merge that deletes has only the values before and the stored ones to show; the
        // person's own value, the result and any problem are left out of the field.
        if (!merge.deleting()) {
            field["mine"] = f.mine.asString();
            // For the edited side the text goes out exactly as typed, so an entry that has a
            // problem still stands in the field as the person left it.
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

using Units = std::unordered_map<std::string, std::pair<std::size_t, std::size_t>>;

// Writes objects' entries, each object described as one: an object alone, or a table frame
// with all inside it.
class UnitWriter {
  public:
    // The vector, the pressed id and the watch are all held by reference, so they must outlive the
    // writer.
    UnitWriter(std::vector<SnapshotObject>& objects, const std::string& pressed,
               const std::function<void(const Object&)>& watch)
        : objects_(objects), writer_(objects), pressed_(pressed), watch_(watch) {}

    // Describes one object at origin; returns where its entries start and how many there are.
    std::pair<std::size_t, std::size_t> one(const Object& o, Point origin) {
        // The writer appends to the same vector, so whatever stands from this index on after
        // describe() belongs to o. An object may write no entry at all, and the count is then 0.
        const std::size_t first = objects_.size();
        o.describe(writer_, origin);
        if (watch_) watch_(o);
        // The flag goes in just before the closing brace: {"id":"b"} becomes
        // {"id":"b","pressed":true}. This relies on each entry being a JSON object with at least
        // one member and nothing after its brace. Only the entries just written are searched, so
        // none is marked twice.
        if (!pressed_.empty())
            for (std::size_t i = first; i < objects_.size(); ++i)
                if (objects_[i].id == pressed_)
                    objects_[i].json.insert(objects_[i].json.size() - 1, ",\"pressed\":true");
        return {first, objects_.size() - first};
    }
    // The object and all shown inside it, each recorded in units when given.
    void tree(const Object& o, Point origin, Units* units) {
        // An invisible object hides all inside it, whatever the children's own flags say.
        if (!o.visible()) return;
        const auto at = one(o, origin);
        // Recorded under the id of the first entry, while publishForm looks units up by
        // snapshotId(). The two must agree, or the object is taken as new at each lookup.
        if (units && at.second) units->insert_or_assign(objects_[at.first].id, at);
        // Such an object has already written its children's entries in one(); going on would write
        // them twice. Otherwise a child's place is relative to its parent: a parent at (100, 50)
        // and a child rect at (10, 5) give (110, 55).
        if (o.describesInside()) return;
        for (const auto& c : o.children())
            tree(*c, {origin.x + c->rect().x, origin.y + c->rect().y}, units);
    }

  private:
    std::vector<SnapshotObject>& objects_;
    JsonSnapshotWriter writer_;
    const std::string& pressed_;
    const std::function<void(const Object&)>& watch_;
};

// The object that is described as one with o: the outermost of its containers that describes
// what is inside it, else o itself.
const Object* unitOf(const Object* o) {
    // The walk goes on to the outermost container without stopping at the first match, since a
    // describing container inside another is itself written by the outer one.
    const Object* unit = o;
    for (const Object* c = o->container(); c; c = c->container())
        if (c->describesInside()) unit = c;
    return unit;
}

// Forgets what changed on a form that is described whole.
void forgetChanges(OpenForm& form) {
    // Both the form's list and each object's own mark are taken. A change left behind would make
    // the next publish describe again what the whole description already holds.
    for (const auto& w : form.takeChangedObjects())
        if (auto o = w.lock()) o->takeChange();
}

std::vector<SnapshotEntry> formEntries(const OpenForm& form) {
    std::vector<SnapshotEntry> entries;
    entries.push_back({"title", jsonString(form.title())});
    const Rect& w = form.window();
    entries.push_back({"x", jsonNumber(std::int64_t{w.x})});
    entries.push_back({"y", jsonNumber(std::int64_t{w.y})});
    entries.push_back({"w", jsonNumber(std::int64_t{w.w})});
    entries.push_back({"h", jsonNumber(std::int64_t{w.h})});
    const char* frame = form.style().frame == WindowFrame::Dialog ? "dialog"
                        : form.style().frame == WindowFrame::None ? "none"
                                                                  : "normal";
    entries.push_back({"frame", jsonString(frame)});
    entries.push_back({"titleBar", jsonFlag(form.style().titleBar)});
    // Told only when so: the page then offers to reopen the form.
    if (form.designChangeSeen()) entries.push_back({"designChanged", "true"});
    return entries;
}

}  // namespace

void Desktop::publish() {
    // Nothing is lost by returning here: published_ stays as it was last sent, so the next publish
    // that goes through tells of all changes since.
    if (delayed_ || !sink_) return;
    catchUpData(false);
    // The first publish compares with an empty snapshot, which makes publishChanges describe each
    // shown form whole and fill what later publishes build on.
    const bool first = !published_;
    if (first) published_ = std::make_unique<Snapshot>();
    SnapshotChange change = publishChanges();
    // The first snapshot is sent even if it is empty, and without a change, as the receiver has
    // nothing to apply one to. Later ones go out only when something differs, and only then does
    // the version rise.
    if (first || !change.empty()) {
        // The base is read before the version is replaced. The counter is shared with snapshot(),
        // so versions may skip: after 7 was published and snapshot() took 8, the next change has
        // base 7 and version 9.
        change.base = published_->version;
        change.version = published_->version = ++snapshotVersion_;
        sink_({*published_, first ? nullptr : &change});
    }
    if (!publishCheck_) return;
    // The check describes all forms a second time; with the watch set aside, those extra
    // descriptions are not reported to it as if they were part of publishing.
    auto watch = std::exchange(watch_, nullptr);
    Snapshot fresh = describeAll();
    watch_ = std::move(watch);
    // describeAll() sets no version, so it is copied over to leave only the contents to differ.
    fresh.version = published_->version;
    if (published_->sameAs(fresh)) return;
    auto stale = snapshotChange(*published_, fresh);
    publishCheck_(stale ? stale->text() : "forms that share an id");
}

void Desktop::setSnapshotSink(std::function<void(const Published&)> sink) {
    sink_ = std::move(sink);
    // Dropping what was published makes the next publish a first one, so a new sink starts from a
    // whole snapshot and not from a change to one it never got.
    published_.reset();
    publishedForms_.clear();
}

void Desktop::lookAtDesigns() {
    for (const auto& form : forms_)
        if (!form->closed()) form->lookAtDesign();
}

Snapshot Desktop::snapshot() const {
    // Taken whole, it tells of the design files as they are now.
    for (const auto& form : forms_)
        if (!form->closed()) form->lookAtDesign();
    // describeAll() describes with keep off, so the changes still waiting to be published are not
    // taken and the forms' kept publication state stays as it is.
    Snapshot out = describeAll();
    out.version = ++snapshotVersion_;
    return out;
}

std::string Desktop::pressedId() const {
    // The same three conditions choose the pressed object in publishChanges. If they differed, the
    // flag could appear or go without its object being marked as changed.
    auto pressed = captured_.lock();
    return pressed && pressed->showsPressed() && hasMouse(*pressed) ? pressed->snapshotId() : "";
}

std::vector<SnapshotEntry> Desktop::describeEntries() const {
    using nlohmann::json;
    std::vector<SnapshotEntry> entries;
    // As a JSON record writes its members: by name.
    entries.push_back(
        {"app", "{\"h\":" + std::to_string(app_.h) + ",\"w\":" + std::to_string(app_.w) +
                    ",\"x\":" + std::to_string(app_.x) + ",\"y\":" + std::to_string(app_.y) + "}"});
    entries.push_back({"status", jsonString(status_)});
    // Left out when not so, which reaches the page as an entry that is gone; focus, dialog and
    // menu are instead always present and become null.
    if (mayDesign_) entries.push_back({"designer", "true"});
    auto f = focus_.lock();
    entries.push_back({"focus", f ? jsonString(f->snapshotId()) : "null"});
    if (dialog_ && dialog_->merge) {
        entries.push_back({"dialog", jsonValue(mergeJson(*dialog_))});
    } else if (dialog_) {
        // The View dialog takes its text from viewText_ and not from the dialog's own text.
        entries.push_back(
            {"dialog",
             jsonValue(json{{"kind", dialogKindName(dialog_->kind)},
                            {"title", dialog_->title},
                            {"text", dialog_->kind == DialogKind::View ? viewText_ : dialog_->text},
                            {"buttons", dialogButtons(dialog_->kind)},
                            {"default", dialogDefaultButton(dialog_->kind)},
                            {"serial", dialog_->serial}})});
    } else {
        entries.push_back({"dialog", "null"});
    }
    if (menu_) {
        // As a list does, the menu sends only the items it shows.
        json items = json::array();
        // Since only the visible items are sent, top and count go along to tell which part of the
        // list they are.
        for (const std::string& i : menu_->shownItems()) items.push_back(i);
        entries.push_back({"menu", jsonValue(json{{"items", std::move(items)},
                                                  {"top", menu_->top},
                                                  {"count", menu_->items.size()},
                                                  {"rows", kMenuRows},
                                                  {"x", menu_->x},
                                                  {"y", menu_->y},
                                                  {"serial", menu_->serial},
                                                  {"current", menu_->current}})});
    } else {
        entries.push_back({"menu", "null"});
    }
    return entries;
}

void Desktop::describeForm(OpenForm& form, SnapshotForm& out, const std::string& pressed,
                           bool keep) const {
    out.entries = formEntries(form);
    OpenForm::Publication& kept = form.published_;
    // With keep on, the form's publication state is reset to match this description, as the base
    // for the next change. With it off, the form is only read.
    if (keep) {
        forgetChanges(form);
        kept.version = form.version();
        kept.origin = form.clientOrigin();
        kept.units.clear();
    }
    UnitWriter(out.objects, pressed, watch_)
        .tree(form.root(), form.clientOrigin(), keep ? &kept.units : nullptr);
    // The decorator runs last, on the finished description, and may alter it. The kept units
    // therefore cannot stand for a decorated form, which publishChanges describes whole and
    // compares.
    if (form.snapshotDecorator()) form.snapshotDecorator()(out);
}

Snapshot Desktop::describeAll() const {
    Snapshot out;
    out.entries = describeEntries();
    const std::string pressed = pressedId();
    int index = 0;
    for (const auto& form : forms_) {
        // Hidden and closed forms are counted too, so an id follows the place in forms_: with the
        // second of three hidden, the ids are f1 and f3. publishChanges must number the same way,
        // or the check in publish() finds a difference.
        ++index;
        if (!form->shown() || form->closed()) continue;
        SnapshotForm& fs = out.forms.emplace_back();
        fs.id = "f" + std::to_string(index);
        describeForm(*form, fs, pressed, false);
    }
    return out;
}

SnapshotChange Desktop::publishChanges() {
    SnapshotChange change;
    // The focused field shows its caret, and the pressed button is shown so: each change of
    // either is a change of the object it leaves and of the one it comes to.
    auto markMoved = [](std::weak_ptr<Object>& kept, const std::shared_ptr<Object>& now) {
        // An object that has been destroyed locks to null and needs no mark. This must run before
        // the forms are looked at, because changed() is what makes them see the object as one to
        // describe.
        auto was = kept.lock();
        if (was == now) return;
        if (was) was->changed();
        if (now) now->changed();
        kept = now;
    };
    markMoved(publishedFocus_, focus_.lock());
    auto captured = captured_.lock();
    markMoved(publishedPressed_,
              captured && captured->showsPressed() && hasMouse(*captured) ? captured : nullptr);
    const std::string pressed = pressedId();

    std::vector<SnapshotEntry> entries = describeEntries();
    entriesChange(published_->entries, entries, change.set, change.gone);
    if (!change.set.empty() || !change.gone.empty()) published_->entries = std::move(entries);

    std::vector<SnapshotForm>& before = published_->forms;
    // Most inputs open, close, show, hide and restack no form: each form is brought up to date
    // where it stands.
    bool sameForms = forms_.size() == publishedForms_.size();
    // Here i counts all forms and shown only those in sight, which is how published_->forms is
    // indexed. With the second of three hidden, the third is compared with before[1] and must hold
    // the id f3. The first mismatch ends the loop.
    for (std::size_t i = 0, shown = 0; sameForms && i < forms_.size(); ++i) {
        const OpenForm& form = *forms_[i];
        const bool inSight = form.shown() && !form.closed();
        sameForms = publishedForms_[i] == std::pair{&form, inSight} &&
                    (!inSight || (shown < before.size() && form.published_.at == shown &&
                                  form.published_.id == before[shown].id));
        shown += inSight;
    }
    // The quick path: the list of forms stands, and only the contents of those that changed are
    // updated in place.
    if (sameForms) {
        for (const auto& form : forms_) {
            if (!form->shown() || form->closed() || unchanged(*form)) continue;
            SnapshotForm& held = before[form->published_.at];
            SnapshotFormChange f;
            // The new description is compared with the held one before it replaces it; the other
            // order would find no change.
            if (form->snapshotDecorator()) {
                SnapshotForm out;
                out.id = held.id;
                describeForm(*form, out, pressed, true);
                f = formChange(held, out);
                held = std::move(out);
            } else {
                f = publishForm(*form, held, pressed);
            }
            if (!f.empty()) change.forms.push_back(std::move(f));
        }
        return change;
    }
    publishedForms_.clear();
    for (const auto& form : forms_)
        publishedForms_.emplace_back(form.get(), form->shown() && !form->closed());

    std::vector<SnapshotForm> forms;
    forms.reserve(forms_.size());
    bool sameOrder = true;
    int index = 0;
    for (const auto& form : forms_) {
        ++index;
        OpenForm::Publication& kept = form->published_;
        if (!form->shown() || form->closed()) {
            // Without its id the form is not matched with an old description when it is shown
            // again, and is then sent whole.
            kept.id.clear();
            continue;
        }
        std::string id = "f" + std::to_string(index);
        const std::size_t at = forms.size();
        sameOrder = sameOrder && at < before.size() && before[at].id == id;
        // An old description is used only if the form's kept id is still its id and the entry at
        // its kept place bears it too. A form whose place in forms_ shifted gets a new id and is
        // described as new.
        SnapshotForm* held = kept.id == id && kept.at < before.size() && before[kept.at].id == id
                                 ? &before[kept.at]
                                 : nullptr;
        SnapshotForm& out = forms.emplace_back();
        if (!held) {
            out.id = id;
            describeForm(*form, out, pressed, true);
            kept.sharedIds = sharedIds(out.objects);
            change.forms.push_back(SnapshotFormChange::of(out));
        } else if (form->snapshotDecorator()) {
            out.id = id;
            describeForm(*form, out, pressed, true);
            if (SnapshotFormChange f = formChange(*held, out); !f.empty())
                change.forms.push_back(std::move(f));
        } else {
            // The old description is moved over and brought up to date there. The pointer stays
            // valid because before is a different vector from forms and is replaced only after the
            // loop.
            out = std::move(*held);
            if (SnapshotFormChange f = publishForm(*form, out, pressed); !f.empty())
                change.forms.push_back(std::move(f));
        }
        kept.id = std::move(id);
        kept.at = at;
    }
    // The size test catches forms gone from the end, which the loop never compares: from f1, f2 to
    // f1 alone, sameOrder stays true but 1 differs from 2.
    if (!sameOrder || forms.size() != before.size()) {
        std::vector<std::string> ids;
        for (const SnapshotForm& f : forms) ids.push_back(f.id);
        change.formOrder = std::move(ids);
    }
    published_->forms = std::move(forms);
    return change;
}

bool Desktop::unchanged(const OpenForm& form) {
    // A form is skipped only if all of these hold. A decorated one never qualifies, since its
    // decorator may write something new with no object changed.
    const OpenForm::Publication& kept = form.published_;
    return form.version() == kept.version && !form.objectsChanged() && !kept.sharedIds &&
           !form.snapshotDecorator() && form.clientOrigin() == kept.origin;
}

SnapshotFormChange Desktop::publishForm(OpenForm& form, SnapshotForm& held,
                                        const std::string& pressed) {
    // held must be the description last published for this form, matching kept. On return both are
    // up to date, and the result holds what the receiver needs to follow.
    SnapshotFormChange change;
    change.id = held.id;
    OpenForm::Publication& kept = form.published_;
    if (form.version() != kept.version) {
        std::vector<SnapshotEntry> entries = formEntries(form);
        entriesChange(held.entries, entries, change.set, change.gone);
        held.entries = std::move(entries);
        kept.version = form.version();
    }
    // A window moved moves every object on it: all are described anew.
    const Point origin = form.clientOrigin();
    const bool moved = origin != kept.origin;
    // The change returned here may still carry entries of the form itself, such as a new title,
    // found just above.
    if (!moved && !kept.sharedIds && !form.objectsChanged()) return change;
    bool restructured = moved || kept.sharedIds;
    std::unordered_set<const Object*> units;  // to describe anew
    std::unordered_set<const Object*> trees;  // to describe anew with all inside them
    // Taking the list empties it, so each object in it must be dealt with now. Several changed
    // objects inside one describing container give the same unit, which the set describes once.
    for (const auto& w : form.takeChangedObjects()) {
        auto o = w.lock();
        if (!o) continue;
        // Taken before the form is compared, so that the mark is cleared even on an object that
        // has since left this form.
        auto reach = o->takeChange();
        if (!reach || o->form() != &form) continue;
        const Object* unit = unitOf(o.get());
        units.insert(unit);
        // A change that reaches inside needs the whole subtree described again, which the in-place
        // path below cannot do.
        if (*reach == ChangeReach::Inside) {
            trees.insert(unit);
            restructured = true;
        }
    }
    if (units.empty() && !restructured) return change;

    // Each object that changed in place: its entries anew, where its old ones stand.
    struct Described {
        // The index in held.objects of the unit's first old entry; it is set only once the new
        // entries are known to fit there.
        std::size_t first;
        std::vector<SnapshotObject> objects;
    };
    std::vector<Described> described;
    for (const Object* unit : units) {
        if (restructured) break;
        const std::string id = unit->snapshotId();
        auto at = kept.units.find(id);
        // kept.units lists only what was shown, so a hidden object found there has just vanished
        // and the order must be built again. One not found there changes nothing on screen.
        if (!unit->shownOnScreen()) {
            // Hidden all along, it shows nothing; it was shown, so what is shown moved.
            restructured = at != kept.units.end();
            continue;
        }
        Described& d = described.emplace_back();
        UnitWriter(d.objects, pressed, watch_).one(*unit, unit->screenOrigin());
        // In place works only with as many entries as before: a unit with three entries from index
        // 4 may overwrite 4 to 6, but a fourth would shift all that follow and make the kept
        // indexes wrong.
        restructured = at == kept.units.end() || at->second.second != d.objects.size();
        if (restructured) break;
        d.first = at->second.first;
        // Entries with other ids are different objects, not new contents for the old ones, so they
        // too lead to the full walk.
        for (std::size_t i = 0; i < d.objects.size(); ++i)
            restructured = restructured || held.objects[d.first + i].id != d.objects[i].id;
    }
    if (!restructured) {
        // The set yields its units in no fixed order; sorting sends the objects in the order they
        // stand on the form.
        std::sort(described.begin(), described.end(),
                  [](const Described& a, const Described& b) { return a.first < b.first; });
        for (Described& d : described)
            for (std::size_t i = 0; i < d.objects.size(); ++i) {
                SnapshotObject& old = held.objects[d.first + i];
                // An object marked as changed may still look the same, and is then not sent.
                // Otherwise the text is copied into held first, because the next step moves the
                // object away.
                if (old.json == d.objects[i].json) continue;
                old.json = d.objects[i].json;
                change.objects.push_back(std::move(d.objects[i]));
            }
        return change;
    }

    // What moved, showed or hid: the form's objects in order again, those that did not change
    // taken as they stood and the others described anew.
    SnapshotForm next;
    next.id = held.id;
    // With the entries made equal, formChange below finds differences in the objects only; those
    // in the entries are already in change.
    next.entries = held.entries;
    Units nextUnits;
    UnitWriter out(next.objects, pressed, watch_);
    struct Walk {
        const SnapshotForm& held;
        const Units& was;
        const std::unordered_set<const Object*>& units;
        const std::unordered_set<const Object*>& trees;
        SnapshotForm& next;
        Units& now;
        UnitWriter& out;
        void tree(const Object& o, Point origin, bool anew) {
            if (!o.visible()) return;
            // Once set, this holds for all below, so a moved window or a changed subtree is
            // described anew to its leaves.
            anew = anew || trees.contains(&o);
            const std::string id = o.snapshotId();
            auto at = was.find(id);
            std::pair<std::size_t, std::size_t> range;
            // An object with no recorded entries is described as well: it was hidden, is new, or
            // wrote none before.
            if (anew || units.contains(&o) || at == was.end()) {
                range = out.one(o, origin);
            } else {
                // The old entries are copied to wherever next has got to, so the range gets a new
                // start and keeps its count.
                range = {next.objects.size(), at->second.second};
                for (std::size_t i = 0; i < at->second.second; ++i)
                    next.objects.push_back(held.objects[at->second.first + i]);
            }
            if (range.second) now.insert_or_assign(next.objects[range.first].id, range);
            // The same stop and child order as in UnitWriter::tree, so that this walk gives the
            // sequence a full description would.
            if (o.describesInside()) return;
            for (const auto& c : o.children())
                tree(*c, {origin.x + c->rect().x, origin.y + c->rect().y}, anew);
        }
    } walk{held, kept.units, units, trees, next, nextUnits, out};
    walk.tree(form.root(), origin, moved);
    SnapshotFormChange objects = formChange(held, next);
    // When formChange settles on the whole form, that replaces the lists of changed, removed and
    // ordered objects.
    if (objects.whole) {
        change.whole = std::move(objects.whole);
    } else {
        change.objects = std::move(objects.objects);
        change.removed = std::move(objects.removed);
        change.order = std::move(objects.order);
    }
    // The objects and the units go together: the units are indexes into exactly this vector. Both
    // are replaced only after the comparison and the walk, which read the old ones.
    held.objects = std::move(next.objects);
    kept.units = std::move(nextUnits);
    kept.origin = origin;
    kept.sharedIds = sharedIds(held.objects);
    return change;
}

}  // namespace quen
