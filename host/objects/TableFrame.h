#pragma once
// A table frame: a design object bound to a table (design key "table") that shows its
// records as rows. Its Record child stands at the current record; the fields inside the
// record (design key "field") show the current record's columns, and in snapshots every
// visible row shows its own record's values. The frame reads those values when its record
// moves or its data changes (see catchUp) and keeps them, so that drawing it reads nothing.
//
// The host's data events go through Desktop::action on the frame's active object (the
// focused object inside the frame, else the frame itself), so that a handler that sets an
// error code refuses the default processing. Aimed at the focused field, the event reaches
// the frame's own action method as it bubbles, and a page that forwards every action it sees
// gets the field, not the frame a second time:
//   keys Down / Up           DataNextRecord / DataPriorRecord, then DataArriveRecord
//   keys PageDown / PageUp,  a left press on another row: the move, then DataArriveRecord
//   keys CtrlHome / CtrlEnd  the first / last record by the order's ends, on the top / bottom
//                            row: the move, then DataArriveRecord
//   key F9                   DataBeginEdit or DataEndEdit (leaving edit mode posts first)
//   key CtrlDelete           DataDeleteRecord (in edit mode), then DataArriveRecord
//   keys Tab / ShiftTab      the next or previous field of the record; past its last field
//                            (first, going back) DataNextRecord (DataPriorRecord) and the
//                            focus to the first (last) field; out of the frame only from
//                            the last record's last field or the first record's first
//   DataPostRecord (PostRecord() on a field), DataCancelRecord: post or undo the current record
// Errors are ErrorEvents raised with Desktop::raise: peNotInEditMode on the field typed
// into (or on the frame, for a delete) outside edit mode, peKeyViol on the frame when a
// post would repeat a key, peFieldValidation when a typed value does not fit its field,
// the host's merge dialog (ObjectHost::mergeDialog) when a post or delete finds the record
// changed elsewhere, the host's question whether to add the values as a new record when a post
// finds the record deleted elsewhere (peRecordChanged on the frame where nobody can answer it,
// and for a delete of a record that is gone),
// peRecordLocked on the frame when typing into or deleting a record that another desktop is
// editing (its lock, see TCursor::beginChanges), and a store fault's code (peDiskFull,
// peServerUnreachable, peTableReadOnly, peStoreFailed) on the frame when its table cannot be
// read or written: what was typed then stays, unposted, until it is cancelled or posted.
#include <cstddef>
#include <map>
#include <string>

#include "host/core/Name.h"
#include "host/objects/Object.h"
#include "host/objects/ShownRows.h"
#include "host/tables/TCursor.h"

namespace quen {

class FieldObject;

class TableFrame : public Object {
  public:
    static constexpr const char* kWhat = "a table frame";
    explicit TableFrame(std::string name);
    ~TableFrame() override;

    // The table the frame shows, by name (design key "table").
    const std::string& tableName() const { return tableName_; }
    void setTableName(std::string table) { tableName_ = std::move(table); }
    Color gridColor() const { return gridColor_; }
    void setGridColor(Color c);

    // The frame's cursor: open once the form has opened, unless the table could not be.
    const TCursor& cursor() const { return cursor_; }
    Object* record() const;    // the Record child, null if none
    int headerHeight() const;  // the Header child's height, 0 if none
    int recordHeight() const;  // the Record child's height
    int visibleRows() const;   // how many records the frame shows at once, at least 1
    // The row the current record shows on, 0 for the top one.
    std::size_t shownRow() const { return shownRow_; }
    // The 0-based position of the current record in the table, and how many records there
    // are: counted when asked, as the frame itself draws by key and needs neither. No key,
    // press, wheel or snapshot calls these or moveToRecord (see TCursor::countsAsked).
    std::size_t currentRow();
    std::size_t recordCount();

    // Moves to the record at a 0-based position: posts the current record first (a failed
    // post keeps the frame where it is), then sends DataArriveRecord. False if not moved.
    // The record shows on the row that position has in the rows shown, scrolled as little as
    // brings it into view.
    bool moveToRecord(std::size_t position);
    // PostRecord(): writes the current record's changes. False, with peKeyViol or
    // peFieldValidation raised, when they cannot be written; they then stay pending. When the
    // record changed elsewhere since its changes began, the host's merge dialog asks the
    // person, and the merge is posted (true) or cancelled (false, the record shown as it now
    // stands). When the record was deleted elsewhere, the host asks whether to add the values
    // the post would have written as a new record (true once added). False, with
    // peRecordChanged raised, when nobody can answer either question or the record went
    // without changes of this frame's: the changes are dropped and the frame shows the record
    // as it now stands.
    bool postRecord();

    bool isEdit() const override { return edit_; }
    bool defaultAction(ActionEvent& e) override;
    bool editField(Object& field, Value v) override;
    bool handleKey(std::string_view key) override;
    // The wheel moves the current record by its rows, at most a page a turn, one record at a
    // time, as Down and Up do.
    bool wheel(int rows) override;
    bool leftWhole() const override { return true; }
    void describe(SnapshotWriter& out, Point origin) const override;
    bool describesInside() const override { return true; }
    // "History…" over a row: the record's history in a list, and, for the change picked, a
    // restore of the record as it was before it.
    void offerMenu(Point p, ContextMenu& menu) override;
    // Makes the record shown on that row the current one and shows its history (above).
    void showHistory(long row);
    Object* hit(Point p) override;
    bool defaultPress(Point p) override;
    void attachData() override;
    // What was typed and not posted goes, and with it the record's lock.
    void detachData() override;
    void catchUp(bool askFiles) override;

  protected:
    void describeOwn(SnapshotWriter& out) const override;

  private:
    // A position within the frame's rows for a screen point; -1 in the header or outside.
    long rowAt(Point p) const;
    void enterEdit();
    bool leaveEdit();
    void deleteRecord();
    void cancelRecord();
    // Asks the person to merge a refused post with the record as it now stands and posts the
    // merge, checked again, until it lands or they cancel; false when it did not land.
    bool merge(RecordConflict conflict, const Failure& refusal);
    // Tells the person that the record their refused post was for is gone, shows the values
    // it would have written and offers to add them as a new record, until that lands or they
    // decline; true when it landed. Where nobody can answer, peRecordChanged says why.
    bool offerAsNew(const std::vector<Value>& values, const Failure& refusal);
    void showTyped();                    // the values typed and not posted, in their bound fields
    std::vector<Value> currentValues();  // the current record's fields, in field order
    // Moves delta records on or back, or as far as there are, posting first; the current
    // record's row moves with it as far as the frame's rows go.
    bool moveBy(long delta);
    // Moves to the first (or last) record by the order's end, posting first, and shows it on
    // the top (bottom) row; false when the current record already is that one.
    bool moveToEnd(bool first);
    // Tab (step 1) or Shift+Tab (-1) from the focused field of the record; false when the
    // focus is not there or Tab leaves the frame.
    bool tabWithin(int step);
    Object& activeObject();  // the focused object inside the frame, else the frame
    void arrived();
    void raiseError(Object& on, int code, std::string reason);
    // Runs a step of the frame's work on its table: a failure of the store (a Failure under a
    // store fault's code) ends the step, false, and reaches the person as that error, raised
    // on the frame.
    template <class F>
    bool withStore(F&& step);
    bool moveToRecordNow(std::size_t position);
    bool handleKeyNow(ObjectHost& d, std::string_view key);
    // Catches up with the table (changes made through other cursors), reads the shown rows
    // around the current record and shows its values in the bound fields.
    // unlessSame: after a look at what others wrote, which may find the rows as they were.
    void showCurrent(bool unlessSame = false);
    // Catches up with the changes this process's other run times told, when they need no read
    // of the table; false when the rows must be read (showCurrent).
    bool followTold();
    void showBoundValues();  // the current record's values (or what was typed) in its fields
    template <class F>
    void forEachBoundField(F&& f) const;

    std::string tableName_;
    Color gridColor_ = Black;
    TCursor cursor_;
    ShownRows shown_;
    std::size_t shownRow_ = 0;  // the current record's row, as the frame last drew it
    bool edit_ = false;
    // Values typed into bound fields, by column, as typed: converted when posted.
    std::map<std::string, Value, NameLess> typed_;
};

}  // namespace quen
