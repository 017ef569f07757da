/*
 * Keeps a list's items, its 1-based current item and its first shown row in step while items are
 * set by hand, read from a table column, picked or scrolled. setDataSource keeps a reader that
 * catchUp asks for later changes; setting items by hand drops the reader, which ends the
 * following. A press ends in choose, which makes the item current and tells the container.
 */
#include "host/objects/ListObject.h"

#include <algorithm>

#include "host/core/Failure.h"
#include "host/core/ItemWindow.h"
#include "host/core/Limits.h"
#include "host/tables/TableServices.h"

namespace quen {

ListObject::ListObject(std::string name) : Object(ObjectKind::List, std::move(name)) {
    setColor(White);
}

void ListObject::setItems(std::vector<std::string> items) {
    reader_.reset();
    items_ = std::move(items);
    // The place is kept by number, not by text: with item 5 current, 3 new items make item 3
    // current. Where none was current, item 1 becomes so.
    selection_ = items_.empty() ? 0 : std::min(std::max(selection_, 1), listCount());
    topItem_ = 1;
    changed();
}

void ListObject::setListCount(int n) {
    if (n < 0 || static_cast<std::size_t>(n) > kMaxListItems)
        fail("a list holds from 0 to " + std::to_string(kMaxListItems) + " items, not " +
             std::to_string(n));
    reader_.reset();
    items_.resize(static_cast<std::size_t>(n));
    if (selection_ > n) selection_ = n;
    // Asked for again because fewer items may leave the old top beyond the last full page.
    setTopItem(topItem_);
    changed();
}

void ListObject::setSelection(int index) {
    if (index < 1 || index > listCount())
        fail("the list " + path() + " has no item " + std::to_string(index));
    if (index != selection_) changed();
    selection_ = index;
    // Scrolls no further than needed: with 4 rows from item 1, picking item 6 moves the top to 3,
    // so items 3 to 6 show.
    if (index < topItem_)
        setTopItem(index);
    else if (index >= topItem_ + shownRows())
        setTopItem(index - shownRows() + 1);
}

void ListObject::setTopItem(int top) {
    const int was = topItem_;
    // With 10 items and 4 rows the top stops at 7. A list shorter than its rows gives a bound
    // below 1, so the max comes last.
    topItem_ = std::max(1, std::min(top, listCount() - shownRows() + 1));
    if (topItem_ != was) changed();
}

int ListObject::shownRows() const {
    return std::max(1, rect().h / kListItemTwips);
}

std::string ListObject::listValue() const {
    return selection_ >= 1 && selection_ <= listCount() ? items_[selection_ - 1] : std::string();
}

void ListObject::setListValue(std::string text) {
    if (selection_ < 1) fail("the list " + path() + " has no current item");
    reader_.reset();
    items_[selection_ - 1] = std::move(text);
    changed();
}

void ListObject::setDataSource(std::string source) {
    if (source.empty()) {
        items_.clear();
        selection_ = 0;
        topItem_ = 1;
        dataSource_.clear();
        reader_.reset();
        changed();
        return;
    }
    ObjectHost* d = host();
    if (!d) fail("the list " + path() + " is on no open form");
    // Read first, so that a bad source leaves the list as it was.
    ColumnReader reader(*d, source);
    items_ = reader.values();
    selection_ = items_.empty() ? 0 : 1;
    topItem_ = 1;
    dataSource_ = std::move(source);
    reader_.emplace(std::move(reader));
    changed();
    followData();
}

void ListObject::catchUp(bool askFiles) {
    if (!reader_) return;
    try {
        if (!reader_->mayHaveChanged(askFiles)) return;
        std::vector<std::string> values = reader_->values();
        const std::string current = listValue();
        items_ = std::move(values);
        // The old place is tried first, so that among equal texts the current item does not jump
        // to the first of them. If the text is gone the number stays, cut to the count: item 5
        // becomes 4 when 4 are left.
        if (selection_ < 1 || selection_ > listCount() || items_[selection_ - 1] != current) {
            auto found = std::find(items_.begin(), items_.end(), current);
            if (selection_ >= 1 && found != items_.end())
                selection_ = static_cast<int>(found - items_.begin()) + 1;
            else
                selection_ = std::min(selection_, listCount());
        }
        setTopItem(topItem_);
        changed();
    } catch (const Failure&) {
        // A table that cannot be read now goes on showing what was read last.
    }
}

void ListObject::choose(int index) {
    // Handlers run by the pick may change the items, so before is checked against the count again
    // below; 0 or a place past the end would make setSelection fail.
    const int before = selection_;
    setSelection(index);
    Object* c = container();
    if (!c) return;
    c->itemPicked(listValue());
    // A field that refused the pick keeps its value, and the list shows it still.
    if (c->kind() == ObjectKind::Field && c->text() != listValue() && before >= 1 &&
        before <= listCount())
        setSelection(before);
}

void ListObject::press(Point p) {
    int row = (p.y - screenOrigin().y) / kListItemTwips;
    // Below the last whole row nothing is drawn, so nothing is picked there.
    if (row < 0 || row >= shownRows()) return;
    int index = topItem_ + row;
    if (index > listCount()) return;
    choose(index);
}

bool ListObject::wheel(int rows) {
    scrollBy(rows);
    return true;
}

std::span<const std::string> ListObject::shownItems() const {
    // The inner max keeps the clamp's bounds in order when the list is empty.
    return itemWindow(items_, std::clamp(topItem_, 1, std::max(1, listCount())), shownRows());
}

void ListObject::describeOwn(SnapshotWriter& out) const {
    // The page draws only the shown rows, so only those go out; the count sizes the rest.
    out.texts("items", shownItems());
    out.integer("count", listCount());
    out.integer("itemHeight", kListItemTwips);
    out.integer("selection", selection_);
    out.integer("top", topItem_);
    out.integer("rows", shownRows());
}

}  // namespace quen
