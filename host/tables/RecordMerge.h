#pragma once
// A record that two people changed at once, merged field by field. A post refused because the
// record changed since its changes began keeps the three versions: the record the changes
// began from, this person's (with the changes) and the record as it is now stored. A field
// only one side changed takes that side's value; a field both changed to different values is
// asked: keep mine, take the stored one, or edit it. A delete over a changed record keeps
// the record as the cursor came to it and as it is now stored, and asks nothing per field.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/core/Value.h"
#include "host/tables/TableStore.h"

namespace quen {

// The versions of one record, each in field order; mine is empty for a delete.
struct RecordConflict {
    std::vector<Value> began;
    std::vector<Value> mine;
    std::vector<Value> stored;
};

class RecordMerge {
  public:
    // Where a field's merged value comes from.
    enum class Side : std::uint8_t {
        Same,    // neither side changed it, or both to one value
        Mine,    // this person's
        Stored,  // the record's as it is now stored
        Asked,   // both changed it, and no answer yet (or an edit the field cannot hold)
        Edited,  // typed into the merge
    };
    struct Field {
        std::string name;  // as the schema spells it
        FieldType type;
        Value began, mine, stored;
        Value result;  // the merged value; blank while asked
        Side side = Side::Same;
        bool both = false;    // both sides changed it to different values
        std::string typed;    // an edit as typed
        std::string problem;  // why the edit as typed cannot be held, "" when it can
    };

    RecordMerge(const std::vector<FieldInfo>& fields, RecordConflict conflict);

    bool deleting() const { return deleting_; }
    const std::vector<Field>& fields() const { return fields_; }
    // Answers for one field, named without regard to letter case, which return it; fail on
    // an unknown field and in a delete, which asks nothing per field.
    const Field& keep(std::string_view field);
    const Field& take(std::string_view field);
    // The typed text, converted to the field's type; a text the field cannot hold leaves the
    // field asked, with the problem said.
    const Field& edit(std::string_view field, const std::string& text);
    // Whether every field has its value; the fields still asked, "Weight, Name", when not.
    bool ready() const;
    std::string asked() const;
    // The record as it is now stored, which the merge is posted against, and the merged record.
    std::vector<Value> stored() const;
    std::vector<Value> result() const;  // fails unless ready

  private:
    Field& field(std::string_view name);
    std::vector<Field> fields_;
    bool deleting_;
};

// "same", "mine", "stored", "asked", "edited".
const char* mergeSideName(RecordMerge::Side side);

}  // namespace quen
