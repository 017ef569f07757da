// A cursor's road to the history of its table's records: writing a change's row in the
// change's transaction, reading a record's rows, and restoring a record from one of them.
#include <unistd.h>

#include "host/core/Constants.h"
#include "host/core/Failure.h"
#include "host/core/Quoted.h"
#include "host/tables/TCursor.h"

namespace quen {

namespace {

// Who changed the record: the person editing, or, with no one logged in, the desktop's own
// session as its process counts it.
std::string personOf(const locks::Owner& owner) {
    // The holder pointer is dereferenced unchecked, so an owner must always carry one, if only to
    // an empty name.
    if (!owner.holder->empty()) return *owner.holder;
    std::string number = owner.id;
    // Only the part after the last dash is kept: an id "a-b-7" in process 1234 gives "session
    // 1234.7". An id without a dash is used whole.
    if (auto dash = number.rfind('-'); dash != std::string::npos) number.erase(0, dash + 1);
    return "session " + std::to_string(::getpid()) + "." + number;
}

}  // namespace

// At least one of before and after must be given, as the key is taken from after, else from
// before. An update that changes the key is therefore filed under the new key.
void TCursor::recordHistory(HistoryAction action, const std::vector<Value>* before,
                            const std::vector<Value>* after, RecordId id) {
    if (!history_.keep) return;
    if (history_.betweenChangeAndRow) history_.betweenChangeAndRow();
    StoredTable& t = table();
    HistoryRow row;
    row.key = historyKey(t.fields(), t.key(), after ? *after : *before, id);
    // A restore posts as an ordinary insert or update, so the flag set by restore() overrides the
    // action passed in.
    row.action = historyActionName(restoring_ ? HistoryAction::Restore : action);
    row.person = personOf(t.owner());
    row.time = historyTime();
    if (before) row.before = recordJson(t.fields(), *before);
    if (after) row.after = recordJson(t.fields(), *after);
    try {
        t.writeHistory(std::move(row));
    } catch (const Failure& f) {
        fail(isStoreFault(f.code()) ? f.code() : peStoreFailed,
             t.label() + ": the change is refused, as its history cannot be written: " + f.what());
    }
}

std::vector<HistoryRow> TCursor::history() {
    StoredTable& t = table();
    // Held until the return, so that the refreshed row and the history rows are read under one
    // read of the table.
    auto read = t.read();
    refresh();
    if (!onRecord_ || inserting_) return {};
    return withOutsideChanges(t.fields(), t.readHistory(historyKey(t.fields(), t.key(), row_, id_)),
                              std::optional<std::vector<Value>>(row_));
}

std::vector<HistoryRow> TCursor::historyOf(const std::optional<std::string>& key) {
    StoredTable& t = table();
    auto read = t.read();
    refresh();
    if (!key) return t.readHistory(std::nullopt);
    StoredRecord now;
    std::optional<std::vector<Value>> current;
    if (findKey(*key, now)) current = std::move(now.row);
    return withOutsideChanges(t.fields(), t.readHistory(*key), current);
}

bool TCursor::findKey(const std::string& key, StoredRecord& found) {
    StoredTable& t = table();
    auto read = t.read();
    const StoreOrder& byKey = t.order({});
    if (t.key().empty()) {
        // In a table without a key, the name is one leading character followed by the record id.
        // An empty name makes substr throw, which ends in the same failure as a bad number.
        RecordId id = 0;
        try {
            id = std::stoll(key.substr(1));
        } catch (const std::exception&) {
            fail(t.label() + ": no record of the table is named " + inQuotes(key));
        }
        return t.readRecord(byKey, id, found);
    }
    std::vector<Value> values = keyFromHistory(t.fields(), t.key(), key);
    // Records of one first key field stand together in the key's order, whatever the cursor's.
    const std::size_t first = t.key().front();
    auto matches = [&](const StoredRecord& r) {
        for (std::size_t k = 0; k < values.size(); ++k)
            if (r.row[t.key()[k]] != values[k]) return false;
        return true;
    };
    std::vector<StoredRecord> candidates;
    if (auto located = t.locate(byKey, first, values.front()))
        candidates.push_back(std::move(*located));
    // Walks the run of records that share the first key field. With key (A, B) and records (5,1),
    // (5,2), (5,3), looking for (5,3) starts at (5,1) and takes two steps; a change of A or the
    // end of the table stops it.
    while (!candidates.empty() && candidates.front().row[first] == values.front()) {
        if (matches(candidates.front())) {
            found = std::move(candidates.front());
            return true;
        }
        candidates = t.beside(byKey, &candidates.front().place, true, 1);
    }
    return false;
}

std::string TCursor::historyKeyOfText(std::string_view text) const {
    // The qualifier is needed: inside the class the bare name finds this member, not the free
    // function.
    return quen::historyKeyOfText(table().fields(), table().key(), text);
}

bool TCursor::locateKey(const std::string& key) {
    StoredRecord found;
    return findKey(key, found) && moveTo(found.place);
}

void TCursor::restore(const HistoryRow& row) {
    StoredTable& t = table();
    if (!row.before)
        fail(t.label() +
             ": the record cannot be restored from before it was added: no record "
             "stood there then");
    std::vector<Value> values = recordFromJson(t.fields(), *row.before);
    // The cursor leaves edit mode again as it found it.
    struct EditBack {
        TCursor& c;
        bool was;
        ~EditBack() {
            // Sets the flag directly, on failure too, because endEdit() would post and can itself
            // fail.
            if (!was) c.edit_ = false;
        }
    } editBack{*this, edit_};
    edit();
    if (!locateKey(row.key)) insertRecord();
    // Set only after locateKey(), since a move posts earlier unposted changes and those must keep
    // their own action in the history.
    restoring_ = true;
    struct Restoring {
        bool& on;
        ~Restoring() { on = false; }
    } restoring{restoring_};
    // The fields the change changed go back; what others changed since in other fields stays.
    std::vector<Value> after;
    if (row.after) after = recordFromJson(t.fields(), *row.after);
    for (std::size_t i = 0; i < values.size(); ++i) {
        // If the row went from A=1, B=2 to A=1, B=5 and the record now holds A=9, B=5, only B is
        // set, back to 2. A deletion's row has no after, so every field counts as changed; an
        // inserted record gets all values.
        bool changed = after.empty() || after[i] != values[i];
        if (inserting_ || (changed && row_[i] != values[i]))
            setField(t.fields()[i].name, values[i]);
    }
    if (!isModified())
        fail(t.label() + ": the record holds those values already; nothing was restored");
    if (!post()) {
        // Copied before cancelRecord() drops the refused changes, so that the message still has
        // its reason.
        std::string why = keyViolation_;
        cancelRecord();
        fail(t.label() + ": the record cannot be restored: " + why);
    }
}

void TCursor::installHistoryTrigger() {
    table().installHistoryTrigger();
}

}  // namespace quen
