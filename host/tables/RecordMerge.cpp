/*
 * Settles a record that two people changed at once, field by field. The constructor compares each
 * field's three values and picks a result wherever only one answer is possible; keep, take and
 * edit then answer or revise single fields, and result gives out the merged row once ready finds
 * none still asked. The state is the fields_ list, kept in schema order, so that the rows built
 * from it line up with the table's columns.
 */
#include "host/tables/RecordMerge.h"

#include "host/core/Failure.h"
#include "host/core/Name.h"
#include "host/core/Quoted.h"
#include "host/tables/FieldType.h"

namespace quen {

// An empty mine is the only mark of a delete. Each side then is Same or Stored with the stored
// value as its result, so ready holds from the start and result equals stored.
RecordMerge::RecordMerge(const std::vector<FieldInfo>& fields, RecordConflict conflict)
    : deleting_(conflict.mine.empty()) {
    for (std::size_t i = 0; i < fields.size(); ++i) {
        Field f;
        f.name = fields[i].name;
        f.type = fields[i].type;
        // at() throws when a version has fewer values than the schema has fields, rather than
        // merging a short row.
        f.began = conflict.began.at(i);
        f.mine = deleting_ ? Value() : conflict.mine.at(i);
        f.stored = conflict.stored.at(i);
        const bool mineChanged = !deleting_ && f.mine != f.began;
        const bool storedChanged = f.stored != f.began;
        // From 5, mine 7 and stored 9 is asked. Mine 7 and stored 7 is not: it falls to the last
        // branch and is Same with 7.
        if (mineChanged && storedChanged && f.mine != f.stored) {
            f.both = true;
            f.side = Side::Asked;
            f.result = Value::blank();
        } else if (mineChanged && !storedChanged) {
            f.side = Side::Mine;
            f.result = f.mine;
        } else {
            // Changed by the stored record alone, by both to one value, or by neither.
            f.side = storedChanged && !mineChanged ? Side::Stored : Side::Same;
            f.result = f.stored;
        }
        fields_.push_back(std::move(f));
    }
}

RecordMerge::Field& RecordMerge::field(std::string_view name) {
    if (deleting_) fail("a delete over a changed record asks nothing of its fields");
    for (auto& f : fields_)
        if (sameName(f.name, name)) return f;
    fail("the merged record has no field " + inQuotes(name));
}

const RecordMerge::Field& RecordMerge::keep(std::string_view name) {
    Field& f = field(name);
    // When both values agree there is no side to name, so it is Same. An earlier edit's text and
    // problem go, as they no longer explain the result.
    f.side = f.mine == f.stored ? Side::Same : Side::Mine;
    f.result = f.mine;
    f.typed.clear();
    f.problem.clear();
    return f;
}

const RecordMerge::Field& RecordMerge::take(std::string_view name) {
    Field& f = field(name);
    f.side = f.mine == f.stored ? Side::Same : Side::Stored;
    f.result = f.stored;
    f.typed.clear();
    f.problem.clear();
    return f;
}

const RecordMerge::Field& RecordMerge::edit(std::string_view name, const std::string& text) {
    Field& f = field(name);
    // Kept before the conversion, so that a text the field refuses can still be shown beside its
    // problem.
    f.typed = text;
    try {
        f.result = toFieldValue(f.type, Value(text));
        f.side = Side::Edited;
        f.problem.clear();
    } catch (const Failure& e) {
        // A failed edit also undoes an earlier answer: the field is asked again and ready turns
        // false.
        f.result = Value::blank();
        f.side = Side::Asked;
        f.problem = e.what();
    }
    return f;
}

bool RecordMerge::ready() const {
    for (const auto& f : fields_)
        if (f.side == Side::Asked) return false;
    return true;
}

std::string RecordMerge::asked() const {
    std::string names;
    for (const auto& f : fields_)
        if (f.side == Side::Asked) names += (names.empty() ? "" : ", ") + f.name;
    return names;
}

std::vector<Value> RecordMerge::stored() const {
    std::vector<Value> row;
    for (const auto& f : fields_) row.push_back(f.stored);
    return row;
}

std::vector<Value> RecordMerge::result() const {
    if (!ready()) fail("the merge still asks for " + asked());
    std::vector<Value> row;
    for (const auto& f : fields_) row.push_back(f.result);
    return row;
}

const char* mergeSideName(RecordMerge::Side side) {
    switch (side) {
        case RecordMerge::Side::Same:
            return "same";
        case RecordMerge::Side::Mine:
            return "mine";
        case RecordMerge::Side::Stored:
            return "stored";
        case RecordMerge::Side::Asked:
            return "asked";
        case RecordMerge::Side::Edited:
            return "edited";
    }
    return "?";
}

}  // namespace quen
