// The message table's look-ups on each store: by dialog id in the table's own order, by error
// code in the order of ErrorIndex, ties in the order the rows were written.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "host/core/Failure.h"
#include "host/tables/MessageTable.h"
#include "tests/support/DesktopOnStore.h"
#include "tests/support/TableStores.h"
#include "tests/support/Tables.h"

namespace quen {
namespace {

using ::testing::HasSubstr;
using testing::writeTable;

// The rows are written so that the possible orders give different answers. Twin 5 is written
// before Twin 2, yet the key of DialogId and ErrorId puts 2 first. Both zeta and alpha carry 700
// and zeta is written first, although alpha would lead in key order. Blank has a null type, to
// show how an absent text is read.
constexpr const char* kMessages = R"({
  "columns": [{"name": "DialogId", "type": "A8"}, {"name": "ErrorId", "type": "S"},
              {"name": "DialogType", "type": "A3"}, {"name": "TitleText", "type": "A40"},
              {"name": "MessageText", "type": "A80"}],
  "key": ["DialogId", "ErrorId"],
  "indexes": [{"name": "ErrorIndex", "columns": ["ErrorId"]}],
  "rows": [["Twin", 5, "Q", "Twin written first", "later in key order"],
           ["Twin", 2, "Q", "Twin written second", "first in key order"],
           ["zeta", 700, "I", "Error zeta", "written first"],
           ["alpha", 700, "I", "Error alpha", "written second"],
           ["Blank", 0, null, "No type", "blank type"]]})";

class Messages : public testing::DesktopOnStore {
  protected:
    void SetUp() override {
        if (!useStore("Quen")) return;
        writeTable(tables.where(), "Message", kMessages);
    }
    MessageTable messages;
};

TEST_P(Messages, FindsRowsByDialogIdAndByErrorCode) {
    struct Case {
        const char* dialogId;
        bool isError;
        std::int16_t errorId;
        const char* title;  // nullptr: none found
    } cases[] = {
        {"Twin", false, 0, "Twin written second"},
        {"twin", false, 0, nullptr},  // ids compare exactly
        {"Blank", false, 0, "No type"},
        {"", true, 700, "Error zeta"},
        {"", true, 5, "Twin written first"},
        {"", true, 701, nullptr},
        {"Missing", false, 0, nullptr},
        {"Longer than eight", false, 0, nullptr},  // more than the field holds: not found
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dialogId + std::string(" ") + std::to_string(c.errorId));
        auto row = messages.find(t.desktop(), c.dialogId, c.isError, c.errorId);
        // A null title marks a look-up that must find nothing, so the loop goes on before the
        // empty result could be dereferenced.
        if (!c.title) {
            EXPECT_FALSE(row);
            continue;
        }
        ASSERT_TRUE(row);
        EXPECT_EQ(row->title, c.title);
    }
    // A null DialogType must come back as the empty text and not as a failure.
    auto blank = messages.find(t.desktop(), "Blank", false, 0);
    ASSERT_TRUE(blank);
    EXPECT_EQ(blank->type, "");
}

TEST_P(Messages, AMissingTableFails) {
    tables.runElsewhere("Message", "DROP TABLE {T}");
    try {
        // The look-up goes through a new MessageTable, so no earlier look-up through it can supply
        // the answer once the table is dropped.
        MessageTable().find(t.desktop(), "Twin", false, 0);
        // Reached only when find returns normally. It records a test failure without throwing a
        // Failure, so the handler below cannot swallow it.
        ADD_FAILURE() << "no failure";
    } catch (const Failure& f) {
        EXPECT_THAT(f.what(), HasSubstr(":Quen:Message"));
    }
}

INSTANTIATE_TEST_SUITE_P(Stores, Messages, testing::kStores, testing::storeName);

}  // namespace
}  // namespace quen
