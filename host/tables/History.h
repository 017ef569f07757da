#pragma once
// A record's history: every insert, post and delete made through Quen leaves a row in the
// table kHistoryTable beside the table (the same file, the same database), written in the
// change's own transaction, with the record's values before and after it as JSON text. This
// is the store-free part: what a row holds, how values become JSON and back, and what a
// record's rows say happened between them when another program changed it.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/core/Value.h"
#include "host/tables/FieldType.h"

namespace quen {

struct FieldInfo;

inline constexpr std::string_view kHistoryTable = "quen_history";

// What a history row says was done; its name is what the store keeps.
enum class HistoryAction : std::uint8_t { Insert, Post, Delete, Restore, Outside };
std::string_view historyActionName(HistoryAction action);  // "insert", "post", ...
// The action of a stored name; nothing for a name no Quen wrote.
std::optional<HistoryAction> historyActionOf(std::string_view name);

// The words a history is told in, the host's own texts: each the title of its row of the
// message table (":Quen:Message", "HistoryAdded" and so on, docs/tables.md).
struct HistoryWords {
    // title gives a row's title by its DialogId.
    explicit HistoryWords(const std::function<std::string(std::string_view id)>& title);
    // What a person is told was done: "added", "changed", ..., "changed outside Quen".
    const std::string& action(HistoryAction action) const;
    std::string actions[5];
    std::string nobody;    // who made a change no person of Quen's made
    std::string blank;     // a blank value
    std::string noChange;  // a change that left every field as it was
    std::string arrow;     // between a field's old value and its new one
};

struct HistoryRow {
    std::int64_t id = 0;  // the store's, growing in the order rows were written; 0 for a
                          // change found between rows rather than written
    std::string table;    // the table's name in its store
    std::string key;      // historyKey() of the record
    std::string action;   // historyActionName()
    std::string person;   // who changed it: a person, or "session ..." for no one logged in
    std::string time;     // historyTime(): UTC, so that rows sort and compare as text
    std::optional<std::string> before;  // recordJson() of the record; none for an insert
    std::optional<std::string> after;   // none for a delete
};

// A record's values as a JSON object by field name, as its store holds them: texts, numbers,
// dates "YYYY-MM-DD", true and false; a blank of a field other than an A field is null.
std::string recordJson(const std::vector<FieldInfo>& fields, const std::vector<Value>& row);
// The values of a record's JSON in field order; a field it leaves out is blank. Fails on JSON
// that is no record or a value its field cannot hold.
std::vector<Value> recordFromJson(const std::vector<FieldInfo>& fields, std::string_view json);
// What names a record in its history: the JSON array of its key's values (["Apple", 150],
// with ", " between them, as PostgreSQL writes an array of JSON); a table without a key names
// its records by their number in the store, "#12".
std::string historyKey(const std::vector<FieldInfo>& fields, const std::vector<std::size_t>& key,
                       const std::vector<Value>& row, std::int64_t recordId);
// The key values a historyKey() holds, in key order; fails on one of another table's shape.
std::vector<Value> keyFromHistory(const std::vector<FieldInfo>& fields,
                                  const std::vector<std::size_t>& key, std::string_view text);
// The historyKey() of a key as a person types it: the key field's value ("Apple"), several
// fields' values separated by commas ("CheckDel,0"), or the JSON array itself; a record number
// ("12" or "#12") for a table without a key. Fails on values the key's fields cannot hold.
std::string historyKeyOfText(const std::vector<FieldInfo>& fields,
                             const std::vector<std::size_t>& key, std::string_view text);
// A historyKey() as a person reads it: the values, "CheckDel, 0".
std::string describeKey(std::string_view key);
// Now, as history rows keep times: "2027-01-03T11:06:01.123Z".
std::string historyTime();
// The same for a moment days before now, for dropping older rows.
std::string historyTimeDaysAgo(int days);

// What a row's change did to the record, for a person: the fields it changed ("Weight 150 →
// 160; Colour red → green"), or, for a record added or deleted, its values ("Name Fig;
// Weight 50"). A row of a shape the table no longer has is shown as its JSON.
std::string describeChange(const std::vector<FieldInfo>& fields, const HistoryRow& row,
                           const HistoryWords& words);

// A history row's time as a person reads it, to the second: "2027-01-03 11:06:01".
std::string shownHistoryTime(const std::string& time);
// A row on one line, for a person: its time, who, what was done and the change.
std::string historyLine(const std::vector<FieldInfo>& fields, const HistoryRow& row,
                        const HistoryWords& words);
// Who a row names, for a person: its person, or the words' nobody.
std::string historyPerson(const HistoryRow& row, const HistoryWords& words);
// What a row says was done, for a person: the words' action, or the stored name of one no
// Quen wrote.
std::string historyDone(const HistoryRow& row, const HistoryWords& words);

// A record's rows, oldest first, with what changed it outside Quen shown between them: where a
// row's values before differ from the values after the row before it, a row of the action
// "outside" stands between them, timed as the row that found it. current is the record as it
// now stands (none when it is gone, not given when it was not read); a record unlike the last
// row's values after ends the list with such a row, timed now.
std::vector<HistoryRow> withOutsideChanges(
    const std::vector<FieldInfo>& fields, const std::vector<HistoryRow>& rows,
    const std::optional<std::optional<std::vector<Value>>>& current = std::nullopt);

}  // namespace quen
