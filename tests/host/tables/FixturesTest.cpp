// Tables built from text fixtures: the shipped ones, and faults that name their place.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

#include "host/core/Failure.h"
#include "host/tables/Fixtures.h"
#include "host/tables/TCursor.h"
#include "tests/support/Tables.h"
#include "tests/support/TestDesktop.h"

namespace quen {
namespace {

using ::testing::HasSubstr;
using testing::TestDesktop;
using testing::writeTable;

// Joins each field's name and type code, as in "TabName A10", so that one string comparison checks
// both. The order is that of c.fields(), which lets the caller index by column position.
std::vector<std::string> fieldCodes(const TCursor& c) {
    std::vector<std::string> out;
    for (const auto& f : c.fields()) out.push_back(f.name + " " + fieldTypeCode(f.type));
    return out;
}

TEST(ShippedTables, BuildFromTheRepositorysFixtures) {
    TestDesktop t;
    // Has to run before any open() below: it fills t.dir() with the tables that the ":Quen:" names
    // are then found in.
    buildTables(std::filesystem::path(QUEN_SOURCE_DIR) / "data" / "tables", t.dir());

    TCursor tabtext;
    tabtext.open(t.desktop(), ":Quen:TABTEXT.DB");
    auto codes = fieldCodes(tabtext);
    // Fatal because the lines below index up to codes[3], which would read past the end of a
    // shorter vector.
    ASSERT_EQ(codes.size(), 4u);
    EXPECT_EQ(codes[0], "TabName A10");
    EXPECT_EQ(codes[2], "TextLabel A20");
    EXPECT_EQ(codes[3], "Text A40");
    // A range from 8 to 12, both included, so a few rows can be added to or dropped from the
    // fixture without breaking the test.
    EXPECT_GE(tabtext.recordCount(), 8u);
    EXPECT_LE(tabtext.recordCount(), 12u);

    TCursor message;
    // Opened with the index ErrorIndex and without the ".DB" that TABTEXT was given above; both
    // spellings of a table name must work.
    message.open(t.desktop(), ":Quen:Message", "ErrorIndex");
    for (const char* id : {"peNotInEditMode", "peKeyViol", "CheckDel"}) {
        SCOPED_TRACE(id);
        // Fatal, since the DialogType check means something only when the cursor stands on the row
        // just found.
        ASSERT_TRUE(message.locate("DialogId", Value(id)));
        EXPECT_EQ(message.field("DialogType").asString(), "Q");
    }

    TCursor lookup;
    lookup.open(t.desktop(), ":Quen:Lookup");
    ASSERT_TRUE(lookup.locate("Lookup_id", Value("TABTEXT2")));
    // The row refers to another table by its alias name, the same TABTEXT opened at the top of
    // this test.
    EXPECT_EQ(lookup.field("TableName").asString(), ":Quen:TABTEXT");
    EXPECT_EQ(lookup.field("DetailField").asString(), "TextLabel");
    EXPECT_EQ(lookup.field("IdFirst").asString(), "N");
}

TEST(Fixtures, FaultsNameTheFileAndThePlace) {
    // json is a std::string because the deep nesting case is put together at run time. Rows are
    // counted from 1, so [[1], [40000]] must blame row 2, as 40000 does not fit an S column.
    // Column names clash regardless of case, as "A" and "a" do. The whole number
    // 18446744073709551616 is 2 to the 64th, one more than even an unsigned 64-bit integer holds.
    struct Case {
        const char* name;
        std::string json;
        const char* why;
    } cases[] = {
        {"not json", "{", "not valid JSON"},
        {"no columns", R"({"rows": []})", "\"columns\""},
        {"bad type", R"({"columns": [{"name": "A", "type": "X9"}]})", "\"X9\" is not a field type"},
        {"twice", R"({"columns": [{"name": "A", "type": "S"}, {"name": "a", "type": "S"}]})",
         "named twice"},
        {"rowid", R"({"columns": [{"name": "RowId", "type": "S"}]})", "reserved"},
        {"key", R"({"columns": [{"name": "A", "type": "S"}], "key": ["B"]})", "no column \"B\""},
        {"index",
         R"({"columns": [{"name": "A", "type": "S"}], "indexes": [{"name": "sqlite_x", "columns": ["A"]}]})",
         "SQLite's own"},
        {"arity", R"({"columns": [{"name": "A", "type": "S"}], "rows": [[1, 2]]})", "row 1"},
        {"width", R"({"columns": [{"name": "A", "type": "A2"}], "rows": [["abc"]]})",
         "row 1, column \"A\""},
        {"range", R"({"columns": [{"name": "A", "type": "S"}], "rows": [[1], [40000]]})", "row 2"},
        {"date", R"({"columns": [{"name": "A", "type": "D"}], "rows": [["02/30/2001"]]})", "row 1"},
        {"dup key",
         R"({"columns": [{"name": "A", "type": "S"}], "key": ["A"], "rows": [[1], [2], [1]]})",
         "row 3"},
        {"unknown key", R"({"columns": [{"name": "A", "type": "S"}], "colums": []})",
         "unknown key"},
        {"a number beyond any double",
         R"({"columns": [{"name": "A", "type": "N"}], "rows": [[1e400]]})",
         "a number is out of range"},
        {"a number beyond an int64",
         R"({"columns": [{"name": "A", "type": "I"}], "rows": [[18446744073709551616]]})",
         "is out of the range of whole numbers"},
        {"nested 200,000 deep",
         (R"({"columns": [{"name": "A", "type": "S"}], "comment": )" + std::string(200000, '[') +
          std::string(200000, ']') + "}"),
         "nested deeper than 128 levels"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each case, so a file left by one cannot affect the existence checks of
        // the next.
        TestDesktop t;
        // Remains empty if the build wrongly succeeds, which makes both HasSubstr checks fail.
        std::string why;
        try {
            writeTable(t.dir(), "Bad", c.json);
        } catch (const Failure& f) {
            why = f.what();
        }
        EXPECT_THAT(why, HasSubstr("Bad.json"));
        EXPECT_THAT(why, HasSubstr(c.why));
        // A failed build must leave neither the table nor its ".part" file, even when the fault
        // comes late: in the duplicate key case two good rows precede the bad one.
        EXPECT_FALSE(std::filesystem::exists(t.dir() / "Bad.db"));
        EXPECT_FALSE(std::filesystem::exists(t.dir() / "Bad.db.part"));
    }
}

// Builds "colours" and then "Colours" in one folder. The old file must be gone, or two tables
// would answer to the same name.
TEST(Fixtures, ARebuildReplacesTheTableInAnyLetterCase) {
    TestDesktop t;
    writeTable(t.dir(), "colours", R"({"columns": [{"name": "A", "type": "S"}], "rows": [[1]]})");
    writeTable(t.dir(), "Colours",
               R"({"columns": [{"name": "A", "type": "S"}], "rows": [[1], [2]]})");
    EXPECT_FALSE(std::filesystem::exists(t.dir() / "colours.db"));
    TCursor c;
    // A third spelling, matching neither build. Two records show that the second build is the one
    // being read, as the first had only one.
    c.open(t.desktop(), "COLOURS");
    EXPECT_EQ(c.recordCount(), 2u);
}

}  // namespace
}  // namespace quen
