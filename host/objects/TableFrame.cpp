#include "host/objects/TableFrame.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <utility>

#include "host/core/Constants.h"
#include "host/core/Failure.h"
#include "host/core/Text.h"
#include "host/objects/CheckBoxField.h"
#include "host/objects/Event.h"
#include "host/objects/FieldObject.h"
#include "host/objects/ObjectHost.h"
#include "host/objects/TabStops.h"

namespace quen {

TableFrame::TableFrame(std::string name) : Object(ObjectKind::TableFrame, std::move(name)) {
    setColor(White);
}

TableFrame::~TableFrame() = default;

void TableFrame::setGridColor(Color c) {
    if (c == gridColor_) return;
    gridColor_ = c;
    changed();
}

Object* TableFrame::record() const {
    for (const auto& c : children())
        if (c->kind() == ObjectKind::Record) return c.get();
    return nullptr;
}

int TableFrame::headerHeight() const {
    for (const auto& c : children())
        if (c->kind() == ObjectKind::Header) return c->rect().h;
    return 0;
}

int TableFrame::recordHeight() const {
    Object* r = record();
    return r ? r->rect().h : 0;
}

// Counts the rows that fit whole below the header: a frame 100 high with a header of 20 and
// records of 30 gives 80 / 30 = 2. The result is at least 1 even when no row fits, so callers can
// use visibleRows() - 1 as the last row's index.
int TableFrame::visibleRows() const {
    int h = recordHeight();
    if (h <= 0) return 1;
    return std::max(1, (rect().h - headerHeight()) / h);
}

// Visits the record's objects depth first in child order, including fields nested in containers or
// in other fields. showCurrent lists the column names in this order and describe numbers the
// fields in it, so both must go on using this walk for the indexes into ShownRows to agree.
template <class F>
void TableFrame::forEachBoundField(F&& f) const {
    Object* r = record();
    if (!r) return;
    struct Walk {
        static void all(Object& o, F& f) {
            for (const auto& c : o.children()) {
                auto* field = dynamic_cast<FieldObject*>(c.get());
                if (field && !field->fieldName().empty()) f(*field);
                all(*c, f);
            }
        }
    };
    Walk::all(*r, f);
}

bool TableFrame::followTold() {
    std::vector<TableChange> told;
    const std::uint64_t shownBefore = shown_.version();
    if (!cursor_.catchUpTold(told) || !shown_.follow(cursor_, told)) return false;
    if (shown_.version() != shownBefore) {
        changed();
        showBoundValues();
    }
    return true;
}

void TableFrame::showBoundValues() {
    const bool onRecord = cursor_.isOpen() && cursor_.hasRecord();
    forEachBoundField([&](FieldObject& field) {
        // What was typed for a record that went is not shown over the one that took its place.
        auto typed = cursor_.changesLost() ? typed_.end() : typed_.find(field.fieldName());
        Value v;
        if (typed != typed_.end())
            v = typed->second;
        else if (!onRecord || !cursor_.fieldValue(field.fieldName(), v))
            v = Value::blank();
        field.setValue(std::move(v));
    });
}

void TableFrame::showCurrent(bool unlessSame) {
    const std::uint64_t shownBefore = shown_.version();
    const std::size_t rowBefore = shownRow_;
    bool open = cursor_.isOpen();
    std::vector<std::string> names;
    forEachBoundField([&](FieldObject& field) { names.push_back(field.fieldName()); });
    // Reading the rows catches up with the table first, which may move the current record.
    if (open)
        shown_.fill(cursor_, static_cast<std::size_t>(visibleRows()), shownRow_, std::move(names));
    else
        shown_.clear();
    shownRow_ = shown_.current();
    // The rows read again, or the current one among them moved: the frame draws anew.
    const bool same = shown_.version() == shownBefore && shownRow_ == rowBefore;
    if (!same) changed();
    // What another process may have written came back as it was shown: nothing to draw.
    if (same && unlessSame && open) return;
    if (Object* r = record()) {
        Rect at = r->rect();
        at.y = headerHeight() + static_cast<int>(shownRow_) * recordHeight();
        r->setRect(at);
    }
    showBoundValues();
}

void TableFrame::catchUp(bool askFiles) {
    try {
        if (!cursor_.mayHaveChanged(askFiles)) return;
        // What this process wrote is told record by record, and costs what the frame shows of
        // it; what others wrote is read.
        if ((!askFiles || !cursor_.changedOutside()) && followTold()) return;
        showCurrent(true);
    } catch (const Failure&) {
        // A table that cannot be read now goes on showing what was read last.
    }
}

void TableFrame::attachData() {
    ObjectHost* d = host();
    if (tableName().empty() || !d) return;
    try {
        cursor_.open(*d, tableName());
        followData();
        forEachBoundField([&](FieldObject& field) {
            if (!cursor_.hasField(field.fieldName()))
                fail("the field " + field.path() + " is bound to \"" + field.fieldName() +
                     "\", which the table \"" + tableName() + "\" lacks");
        });
    } catch (const Failure& f) {
        // The form opens all the same, with an empty frame.
        d->reportFailure("the table frame " + path(), f);
    }
    shownRow_ = 0;
    showCurrent();
}

void TableFrame::detachData() {
    typed_.clear();
    if (cursor_.isOpen()) cursor_.cancelRecord();
}

void TableFrame::raiseError(Object& on, int code, std::string reason) {
    ObjectHost* d = host();
    if (!d) return;
    ErrorEvent e(on.shared_from_this(), code, std::move(reason));
    d->raise(e);
    // What another person's work refused, or the store failed to do, is never passed over in
    // silence: where no handler took it, the host says so.
    if (!e.taken() && (code == peRecordLocked || code == peRecordChanged || isStoreFault(code)))
        d->errorDialog(code, e.reason());
}

template <class F>
bool TableFrame::withStore(F&& step) {
    try {
        step();
        return true;
    } catch (const Failure& f) {
        if (!isStoreFault(f.code())) throw;
        raiseError(*this, f.code(), f.what());
        return false;
    }
}

// Climbs from the focus through its containers; meeting this frame on the way proves that the
// focus lies inside it.
Object& TableFrame::activeObject() {
    ObjectHost* d = host();
    Object* focus = d ? d->focus() : nullptr;
    for (Object* o = focus; o; o = o->container())
        if (o == this) return *focus;
    return *this;
}

void TableFrame::arrived() {
    if (ObjectHost* d = host()) d->action(activeObject(), DataArriveRecord);
}

bool TableFrame::postRecord() {
    if (!cursor_.isOpen()) return true;
    // What was typed stays typed until the post succeeds or the record changed elsewhere: a
    // store that failed, or a record another user holds, loses none of it. Typing for a
    // record that went is not set on the one that took its place (or on none, the table
    // emptied): the post below is refused at once.
    for (const auto& entry : cursor_.changesLost() ? decltype(typed_){} : typed_) {
        const std::string& column = entry.first;
        try {
            cursor_.setField(column, entry.second);
        } catch (const Failure& f) {
            if (isStoreFault(f.code())) {
                raiseError(*this, f.code(), f.what());
                return false;
            }
            Object* on = this;
            forEachBoundField([&](FieldObject& field) {
                if (sameName(field.fieldName(), column)) on = &field;
            });
            raiseError(*on, peFieldValidation, f.what());
            return false;
        }
    }
    try {
        if (!cursor_.post()) {
            raiseError(*this, peKeyViol, cursor_.keyViolation());
            return false;
        }
    } catch (const Failure& f) {
        if (isStoreFault(f.code()) || f.code() == peRecordLocked) {
            raiseError(*this, f.code(), f.what());
            return false;
        }
        const auto typed = std::exchange(typed_, {});
        if (auto conflict = cursor_.conflict()) return merge(std::move(*conflict), f);
        // Refused (the record went): the frame shows the record that took its place.
        withStore([&] { showCurrent(); });
        if (auto gone = cursor_.deletedElsewhere()) {
            // What was typed and not yet set on the cursor is among the values too.
            const auto& fields = cursor_.fields();
            for (std::size_t i = 0; i < fields.size() && i < gone->size(); ++i)
                if (auto t = typed.find(fields[i].name); t != typed.end()) (*gone)[i] = t->second;
            return offerAsNew(*gone, f);
        }
        raiseError(*this, peRecordChanged, f.what());
        return false;
    }
    typed_.clear();
    showCurrent();  // a changed key may have moved the record
    return true;
}

namespace {

// A record's values, one field a line, for the person to read and copy.
std::string listed(const std::vector<FieldInfo>& fields, const std::vector<Value>& values) {
    std::string out;
    for (std::size_t i = 0; i < fields.size() && i < values.size(); ++i)
        out += "\n" + fields[i].name + ": " + values[i].asString();
    return out;
}

}  // namespace

bool TableFrame::offerAsNew(const std::vector<Value>& values, const Failure& refusal) {
    ObjectHost* d = host();
    const MessageRow words = d ? d->hostText("RecordDeleted") : MessageRow{};
    const std::string shown = words.text + "\n" + listed(cursor_.fields(), values);
    std::string refused;  // why the last try to add them failed
    for (;;) {
        bool add = false;
        try {
            add = d && d->askYesNo(words.title, refused.empty() ? shown : shown + "\n\n" + refused);
        } catch (const Failure&) {
            // Nobody can answer: the post stays refused, and says why.
            raiseError(*this, peRecordChanged, refusal.what());
            return false;
        }
        if (!add) return false;
        try {
            cursor_.insertRecord();
            const auto& fields = cursor_.fields();
            for (std::size_t i = 0; i < fields.size(); ++i)
                cursor_.setField(fields[i].name, values[i]);
            if (cursor_.post()) {
                showCurrent();
                return true;
            }
            refused = cursor_.keyViolation();
        } catch (const Failure& f) {
            refused = f.what();
        }
        if (!refused.empty())
            refused[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(refused[0])));
        // Not added: the frame stands where it stood, and the values are offered again.
        withStore([&] {
            cursor_.cancelRecord();
            showCurrent();
        });
    }
}

bool TableFrame::merge(RecordConflict conflict, const Failure& refusal) {
    ObjectHost* d = host();
    for (;;) {
        showCurrent();  // the record as it now stands, behind the dialog
        RecordMerge merge(cursor_.fields(), std::move(conflict));
        bool post = false;
        try {
            post = d && d->mergeDialog(merge);
        } catch (const Failure&) {
            // Nobody can answer: the post stays refused, and the record shows as it now stands.
            raiseError(*this, peRecordChanged, refusal.what());
        }
        if (!post) {
            cursor_.cancelRecord();
            return false;
        }
        // The merge goes in as typed changes, so that a post it cannot make keeps it.
        const std::vector<Value> result = merge.result();
        for (std::size_t i = 0; i < result.size(); ++i)
            if (result[i] != merge.fields()[i].stored) typed_[merge.fields()[i].name] = result[i];
        try {
            if (!cursor_.beginChangesFrom(merge.stored())) {
                // Someone took the record meanwhile: they are named, and the merge asked again.
                typed_.clear();
                raiseError(*this, peRecordLocked, cursor_.lockConflict());
                conflict = RecordConflict{merge.stored(), result, currentValues()};
                continue;
            }
            for (const auto& [column, value] : typed_) cursor_.setField(column, value);
            if (!cursor_.post()) {
                showTyped();
                raiseError(*this, peKeyViol, cursor_.keyViolation());
                return false;
            }
        } catch (const Failure& f) {
            if (isStoreFault(f.code()) || f.code() == peRecordLocked) {
                showTyped();
                raiseError(*this, f.code(), f.what());
                return false;
            }
            typed_.clear();
            auto again = cursor_.conflict();
            if (!again) {
                withStore([&] { showCurrent(); });
                raiseError(*this, peRecordChanged, f.what());
                return false;
            }
            // Changed again meanwhile: the person is asked again, over the record as it is now.
            conflict = std::move(*again);
            continue;
        }
        typed_.clear();
        showCurrent();
        return true;
    }
}

std::vector<Value> TableFrame::currentValues() {
    std::vector<Value> row;
    for (const auto& f : cursor_.fields()) row.push_back(cursor_.field(f.name));
    return row;
}

void TableFrame::showTyped() {
    forEachBoundField([&](FieldObject& field) {
        auto typed = typed_.find(field.fieldName());
        if (typed != typed_.end()) field.setValue(typed->second);
    });
}

// Returns 0 both for the first record and when there is no record, so the result alone does not
// tell that a record exists.
std::size_t TableFrame::currentRow() {
    return cursor_.isOpen() && cursor_.hasRecord() ? cursor_.position() : 0;
}

std::size_t TableFrame::recordCount() {
    return cursor_.isOpen() ? cursor_.recordCount() : 0;
}

bool TableFrame::moveToRecord(std::size_t position) {
    bool moved = false;
    withStore([&] { moved = moveToRecordNow(position); });
    return moved;
}

bool TableFrame::moveToRecordNow(std::size_t position) {
    showCurrent();
    if (!cursor_.isOpen() || position >= recordCount()) return false;
    const std::size_t from = currentRow();
    if (position == from) return false;
    if (!postRecord()) return false;
    if (!cursor_.moveTo(position)) return false;
    const std::size_t top = from - std::min(from, shownRow_);
    const std::size_t rows = static_cast<std::size_t>(visibleRows());
    shownRow_ = position < top ? 0 : std::min(position - top, rows - 1);
    showCurrent();
    arrived();
    return true;
}

// Used by the record actions, the page keys and presses on rows. The test for a record beside the
// current one comes before the post, and the post before the cursor moves, so a refused post
// leaves the cursor on the record whose changes are pending.
bool TableFrame::moveBy(long delta) {
    showCurrent();
    // At the end of the table there is nowhere to go, and nothing is posted for it.
    if (!cursor_.isOpen() || delta == 0 || !shown_.hasRecordBeside(delta > 0)) return false;
    if (!postRecord()) return false;
    // Taken after the post, because a changed key may have put the record on another row.
    const long row = static_cast<long>(shownRow_) + delta;
    const long lastRow = static_cast<long>(visibleRows()) - 1;
    // A record shown on another row is moved to by its id, and the rows stay as read; past
    // them, the cursor goes on by key and the rows scroll.
    const OrderPlace* place = row <= lastRow ? shown_.placeOn(cursor_, row) : nullptr;
    if (place && cursor_.moveTo(*place))
        shown_.moveWithin(cursor_, delta);
    else if (!cursor_.skip(delta))
        return false;
    // In a frame of 5 rows, a page down from row 3 gives row 8, held to 4, so the new record is
    // asked for on the bottom row. When moveWithin has taken the move, the showCurrent that
    // follows reads no rows.
    shownRow_ = static_cast<std::size_t>(std::clamp(row, 0L, lastRow));
    showCurrent();
    arrived();
    return true;
}

bool TableFrame::moveToEnd(bool first) {
    showCurrent();
    if (!cursor_.isOpen() || !shown_.hasRecordBeside(!first)) return false;
    if (!postRecord()) return false;
    if (!(first ? cursor_.first() : cursor_.last())) return false;
    shownRow_ = first ? 0 : static_cast<std::size_t>(visibleRows()) - 1;
    showCurrent();
    arrived();
    return true;
}

void TableFrame::enterEdit() {
    if (!cursor_.isOpen()) return;
    cursor_.edit();
    edit_ = true;
    changed();
}

bool TableFrame::leaveEdit() {
    if (!postRecord()) return false;
    if (cursor_.isOpen()) cursor_.endEdit();
    edit_ = false;
    changed();
    return true;
}

void TableFrame::cancelRecord() {
    typed_.clear();
    if (cursor_.isOpen()) cursor_.cancelRecord();
    showCurrent();
}

void TableFrame::deleteRecord() {
    if (!cursor_.isOpen() || !cursor_.hasRecord()) return;
    if (!edit_) {
        raiseError(*this, peNotInEditMode, "the table frame " + path() + " is not in edit mode");
        return;
    }
    if (auto locked = cursor_.lockedElsewhere()) {
        raiseError(*this, peRecordLocked, *locked);
        return;
    }
    typed_.clear();
    cursor_.cancelRecord();
    // A record changed elsewhere since the person came to it is deleted only as they saw it:
    // they are asked over the record as it now stands, again after each change meanwhile.
    ObjectHost* d = host();
    for (;;) {
        try {
            cursor_.deleteRecord();
            break;
        } catch (const Failure& f) {
            if (isStoreFault(f.code())) throw;
            showCurrent();
            auto conflict = cursor_.conflict();
            if (!conflict || f.code() == peRecordLocked) {
                raiseError(*this, f.code() == peRecordLocked ? peRecordLocked : peRecordChanged,
                           f.what());
                return;
            }
            RecordMerge merge(cursor_.fields(), std::move(*conflict));
            bool remove = false;
            try {
                remove = d && d->mergeDialog(merge);
            } catch (const Failure&) {
                raiseError(*this, peRecordChanged, f.what());
                return;
            }
            if (!remove) return;
        }
    }
    showCurrent();
    if (cursor_.hasRecord()) arrived();
}

bool TableFrame::defaultAction(ActionEvent& e) {
    switch (e.id()) {
        case DataArriveRecord:
            withStore([&] { showCurrent(); });
            return true;
        case DataBeginEdit:
            withStore([&] {
                showCurrent();
                enterEdit();
            });
            return true;
        case DataEndEdit:
            withStore([&] {
                showCurrent();
                leaveEdit();
            });
            return true;
        case DataPostRecord:
            withStore([&] {
                showCurrent();
                postRecord();
            });
            return true;
        case DataCancelRecord:
            // The changes go even when the table cannot be read to show it again.
            withStore([&] { cancelRecord(); });
            return true;
        case DataDeleteRecord:
            withStore([&] {
                showCurrent();
                deleteRecord();
            });
            return true;
        case DataNextRecord:
        case DataPriorRecord:
            withStore([&] { moveBy(e.id() == DataNextRecord ? 1 : -1); });
            return true;
        default:
            showCurrent();
            return false;
    }
}

bool TableFrame::handleKey(std::string_view key) {
    ObjectHost* d = host();
    if (!d) return false;
    bool used = true;
    withStore([&] {
        showCurrent();
        used = handleKeyNow(*d, key);
    });
    return used;
}

bool TableFrame::handleKeyNow(ObjectHost& d, std::string_view key) {
    if (key == "Down") {
        d.action(activeObject(), DataNextRecord);
    } else if (key == "Up") {
        d.action(activeObject(), DataPriorRecord);
    } else if (key == "PageDown") {
        moveBy(visibleRows());
    } else if (key == "PageUp") {
        moveBy(-visibleRows());
    } else if (key == "CtrlHome" || key == "CtrlEnd") {
        moveToEnd(key == "CtrlHome");
    } else if (key == "F9") {
        d.action(activeObject(), edit_ ? DataEndEdit : DataBeginEdit);
    } else if (key == "Tab" || key == "ShiftTab") {
        return tabWithin(key == "Tab" ? 1 : -1);
    } else if (key == "CtrlDelete") {
        // Outside edit mode nothing is asked: the delete cannot happen.
        if (!edit_)
            raiseError(*this, peNotInEditMode,
                       "the table frame " + path() + " is not in edit mode");
        else
            d.action(activeObject(), DataDeleteRecord);
    } else {
        return false;
    }
    return true;
}

bool TableFrame::wheel(int rows) {
    if (!cursor_.isOpen()) return false;
    const int steps = std::min(std::abs(rows), visibleRows());
    for (int i = 0; i < steps && form() && !form()->closed(); ++i)
        if (!moveBy(rows > 0 ? 1 : -1)) break;
    return true;
}

// Within the record only the focus moves. At either end of the stops the record itself moves,
// provided there is one beside it; otherwise false lets Tab leave the frame.
bool TableFrame::tabWithin(int step) {
    ObjectHost* d = host();
    Object* r = record();
    Object* focus = d ? d->focus() : nullptr;
    if (!r || !focus) return false;
    auto stops = tabStops(*r);
    auto at = std::find(stops.begin(), stops.end(), focus);
    if (at == stops.end()) return false;
    // With 3 stops and the focus on the last, index 2, a step of 1 gives 3, which is past the end
    // and leads on to the next record.
    const auto next = (at - stops.begin()) + step;
    if (next >= 0 && next < std::ssize(stops)) {
        d->moveTo(*stops[static_cast<std::size_t>(next)]);
        return true;
    }
    if (!cursor_.isOpen() || !shown_.hasRecordBeside(step > 0)) return false;
    // The record moves as Down and Up move it; a refused move keeps the focus where it is.
    const std::uint64_t moves = cursor_.moves();
    d->action(activeObject(), step > 0 ? DataNextRecord : DataPriorRecord);
    // An unchanged move count means that the record did not move. The key still counts as handled,
    // or Tab would carry the focus out of the frame. A handler may also have closed the form
    // during the action, and then no focus is set.
    if (cursor_.moves() == moves || !form() || form()->closed()) return true;
    // Gathered again, because handlers run by the move may have hidden or disabled fields.
    stops = tabStops(*r);
    if (!stops.empty()) d->moveTo(step > 0 ? *stops.front() : *stops.back());
    return true;
}

bool TableFrame::editField(Object& object, Value v) {
    auto* bound = dynamic_cast<FieldObject*>(&object);
    if (!bound || bound->fieldName().empty() || !cursor_.isOpen()) {
        object.setValue(std::move(v));
        return true;
    }
    FieldObject& field = *bound;
    if (!edit_) {
        raiseError(field, peNotInEditMode, "the table frame " + path() + " is not in edit mode");
        return false;
    }
    if (!cursor_.hasRecord()) return false;
    // The record typed into went meanwhile: the person is asked about what was typed for it
    // before anything is typed for another.
    if (cursor_.changesLost()) {
        postRecord();
        return false;
    }
    const FieldInfo& info = cursor_.fieldInfo(field.fieldName());
    // A store that cannot be written now takes the typing all the same, and says why the
    // post will not succeed yet; another user's lock refuses it.
    std::optional<Failure> storeFailed;
    try {
        if (!cursor_.beginChanges()) {
            raiseError(*this, peRecordLocked, cursor_.lockConflict());
            return false;
        }
    } catch (const Failure& f) {
        if (!isStoreFault(f.code())) throw;
        storeFailed = f;
    }
    // A text column's width bounds what can be typed into its field: what was typed or pasted
    // is cut short, never the text that stood after it.
    if (info.type.kind == FieldKind::Alpha && v.kind() == ValueKind::Text)
        v = Value(fitEdit(field.text(), v.asString(), static_cast<std::size_t>(info.type.width)));
    typed_[info.name] = v;
    // The record was found gone as the changes began: this typing was meant for it, and is
    // offered with the rest.
    if (cursor_.changesLost()) {
        postRecord();
        return false;
    }
    field.setValue(std::move(v));
    if (storeFailed) raiseError(*this, storeFailed->code(), storeFailed->what());
    return true;
}

// The result may lie past the last shown row, in the empty space below, so callers compare it with
// shown_.rows(). With a header of 20 and records of 15, a point 52 below the frame's top gives 32
// / 15 = row 2.
long TableFrame::rowAt(Point p) const {
    Point o = screenOrigin();
    int y = p.y - o.y - headerHeight();
    int h = recordHeight();
    if (!Rect{o.x, o.y, rect().w, rect().h}.contains(p) || y < 0 || h <= 0) return -1;
    return y / h;
}

Object* TableFrame::hit(Point p) {
    Object* r = record();
    long row = rowAt(p);
    if (!visible() || !r || !cursor_.isOpen() || row < 0) return Object::hit(p);
    // The empty space below the records belongs to the frame itself, not to any object of the
    // record.
    if (static_cast<std::size_t>(row) >= shown_.rows()) return this;
    // The record's objects as they lie on that row: shift the point into the current row.
    long current = static_cast<long>(shownRow_);
    // Only the current row has real objects, so a point on another row is tested at the same spot
    // there. With records 20 high and row 3 current, a point at y 50 on row 1 is tested at 50 - (1
    // - 3) * 20 = 90.
    Point shifted{p.x, p.y - static_cast<int>(row - current) * recordHeight()};
    if (Object* h = r->hit(shifted)) return h;
    return this;
}

bool TableFrame::defaultPress(Point p) {
    long row = rowAt(p);
    if (!cursor_.isOpen() || row < 0) return false;
    if (static_cast<std::size_t>(row) < shown_.rows())
        withStore([&] { moveBy(row - static_cast<long>(shownRow_)); });
    return true;
}

void TableFrame::offerMenu(Point p, ContextMenu& menu) {
    long row = rowAt(p);
    if (!cursor_.isOpen() || row < 0 || static_cast<std::size_t>(row) >= shown_.rows()) return;
    std::weak_ptr<Object> self = weak_from_this();
    ObjectHost* d = host();
    if (!d) return;
    menu.add(d->hostText("HistoryMenu").title, [this, self, row] {
        if (auto keep = self.lock(); keep && form() && !form()->closed()) showHistory(row);
    });
}

void TableFrame::showHistory(long row) {
    ObjectHost* d = host();
    if (!d) return;
    // The record of the row becomes the current one, as a left press there makes it.
    const long delta = row - static_cast<long>(shownRow_);
    if (delta != 0) {
        bool moved = false;
        if (!withStore([&] { moved = moveBy(delta); }) || !moved) return;
        arrived();
    }
    std::vector<HistoryRow> rows;
    if (!withStore([&] { rows = cursor_.history(); })) return;
    if (rows.empty()) {
        MessageRow empty = d->hostText("HistoryEmpty");
        return d->tell(empty.title, empty.text, false);
    }
    const HistoryWords words([d](std::string_view id) { return d->hostText(id).title; });
    // The newest first, each numbered so that two alike stay apart.
    std::vector<std::string> lines;
    for (std::size_t i = rows.size(); i-- > 0;)
        lines.push_back(std::to_string(rows.size() - i) + ". " +
                        historyLine(cursor_.fields(), rows[i], words));
    const std::string picked = d->popupMenu(lines);
    auto at = std::find(lines.begin(), lines.end(), picked);
    if (at == lines.end() || !form() || form()->closed()) return;
    const HistoryRow& change = rows[rows.size() - 1 - static_cast<std::size_t>(at - lines.begin())];
    MessageRow restore = d->hostText("HistoryRestore");
    if (!d->askYesNo(restore.title, *at + "\n\n" + restore.text)) return;
    if (!form() || form()->closed()) return;
    const std::uint64_t moves = cursor_.moves();
    try {
        // What was typed is posted first, as leaving the record would.
        if (!postRecord()) return;
        withStore([&] { cursor_.restore(change); });
    } catch (const Failure& f) {
        MessageRow refused = d->hostText("HistoryRefused");
        d->tell(refused.title, std::string(f.what()) + "\n\n" + refused.text, true);
    }
    showCurrent();
    if (cursor_.moves() != moves) arrived();
}

void TableFrame::describeOwn(SnapshotWriter& out) const {
    out.integers("grid", {gridColor_.r, gridColor_.g, gridColor_.b});
}

namespace {

// The bound fields of a frame's record by snapshot id, with their place among the shown
// rows' values.
using BoundFields = std::map<std::string, std::pair<const FieldObject*, std::size_t>>;

// Writes the record's entries for one shown row: each says its row, and on rows other than
// the current one, ids (and, inside the row, containers) are that row's copies and a bound
// field shows that row's value, as read for the shown rows.
class RowWriter final : public SnapshotWriter {
  public:
    RowWriter(SnapshotWriter& out, std::size_t row, bool current, const BoundFields& bound,
              const ShownRows& shown)
        : out_(out),
          row_(row),
          current_(current),
          suffix_("r" + std::to_string(row)),
          bound_(bound),
          shown_(shown) {}

    // field_ is reset for each entry, so that one field's binding does not carry over to the next
    // object.
    void beginObject() override {
        ++entries_;
        depth_ = 1;
        field_ = nullptr;
        out_.beginObject();
    }
    void endObject() override {
        out_.integer("row", static_cast<std::int64_t>(row_));
        if (current_) out_.flag("current", true);
        depth_ = 0;
        out_.endObject();
    }
    void beginRecord(std::string_view name) override {
        ++depth_;
        out_.beginRecord(name);
    }
    void endRecord() override {
        --depth_;
        out_.endRecord();
    }
    // Only an entry's own fields are changed, at depth 1; those inside a nested record pass
    // through. The id must be written before text or checked, as it is what finds the binding for
    // this entry.
    void text(std::string_view name, std::string_view value) override {
        if (current_ || depth_ != 1) return out_.text(name, value);
        if (name == "id") {
            auto b = bound_.find(std::string(value));
            if (b != bound_.end()) field_ = &b->second;
        }
        if (name == "text" && field_) return out_.text(name, rowText());
        // On row 2 an id "x" becomes "xr2". The first entry is the record itself, whose parent
        // lies outside the row and keeps its id; later entries have parents inside the row, so
        // theirs takes the suffix too.
        bool copied = name == "id" || (name == "parent" && entries_ > 1);
        out_.text(name, copied ? std::string(value) + suffix_ : value);
    }
    void integer(std::string_view name, std::int64_t value) override { out_.integer(name, value); }
    // The box object holds the current record's state, so for another row the state is worked out
    // by comparing that row's text with the box's checked value.
    void flag(std::string_view name, bool value) override {
        if (!current_ && depth_ == 1 && name == "checked" && field_) {
            auto* box = dynamic_cast<const CheckBoxField*>(field_->first);
            value = box && rowText() == box->checkedValue();
        }
        out_.flag(name, value);
    }
    void none(std::string_view name) override { out_.none(name); }
    void texts(std::string_view name, std::span<const std::string> values) override {
        out_.texts(name, values);
    }
    void integers(std::string_view name, std::initializer_list<int> values) override {
        out_.integers(name, values);
    }

  private:
    // Callers must have found field_ first. A row or column without a value gives empty text.
    std::string rowText() const {
        const Value* v = shown_.value(row_, field_->second);
        return v ? v->asString() : std::string();
    }

    SnapshotWriter& out_;
    std::size_t row_;  // among the frame's rows, 0 for the top one
    bool current_;
    std::string suffix_;
    const BoundFields& bound_;
    const ShownRows& shown_;
    const std::pair<const FieldObject*, std::size_t>* field_ = nullptr;  // this entry's binding
    int entries_ = 0;
    int depth_ = 0;
};

}  // namespace

void TableFrame::describe(SnapshotWriter& out, Point origin) const {
    if (!visible()) return;
    out.beginObject();
    describeSelf(out, origin);
    out.integer("headerHeight", headerHeight());
    out.integer("recordHeight", recordHeight());
    out.flag("edit", edit_);
    out.endObject();

    Object* rec = record();
    const std::size_t current = shownRow_, shownRows = shown_.rows();
    // The bound fields by snapshot id, with their place among the shown rows' values.
    BoundFields bound;
    forEachBoundField([&](const FieldObject& f) {
        bound.emplace(f.snapshotId(), std::pair{&f, bound.size()});
    });
    // A designer places the record once, where its first row shows: one entry per object of
    // the design.
    const bool designed = form() && form()->designing();
    for (const auto& c : children()) {
        if (c.get() != rec) {
            c->describeTree(out, {origin.x + c->rect().x, origin.y + c->rect().y});
            continue;
        }
        if (designed) {
            rec->describeTree(out, {origin.x + rec->rect().x, origin.y + headerHeight()});
            continue;
        }
        // One entry per object of the record per visible row, with that row's values: the
        // current row's are the fields' own, the others' those read for the shown rows.
        for (int r = 0; r < visibleRows(); ++r) {
            const std::size_t row = static_cast<std::size_t>(r);
            if (row >= shownRows && !(shownRows == 0 && row == 0)) break;
            if (row != current && !shown_.value(row, 0) && !bound.empty()) break;
            Point at{origin.x + rec->rect().x, origin.y + headerHeight() + r * recordHeight()};
            RowWriter rowOut(out, row, row == current, bound, shown_);
            rec->describeTree(rowOut, at);
        }
    }
}

}  // namespace quen
