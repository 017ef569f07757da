// The tables a designer offers to bind to: those each alias's store really holds, with their
// columns in field order, on both stores; what is no table of ours is left out.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "app/designer/AliasTables.h"
#include "app/designer/FormDesigner.h"
#include "host/desktop/Desktop.h"
#include "host/desktop/OpenForm.h"
#include "host/desktop/Snapshot.h"
#include "tests/support/DesignerData.h"
#include "tests/support/TableStores.h"
#include "tests/support/Tables.h"
#include "tests/support/TestDesktop.h"

namespace quen {
namespace {

using ::testing::ElementsAre;
using testing::Store;

// The column order here is not alphabetical (Label would sort first), so the expected Name, Shade,
// Label can only come from field order.
constexpr const char* kColours = R"({
  "columns": [{"name": "Name", "type": "A10"}, {"name": "Shade", "type": "S"},
              {"name": "Label", "type": "A20"}],
  "key": ["Name"],
  "rows": [["Teal", 6, "Blue green"]]})";
constexpr const char* kSizes = R"({
  "columns": [{"name": "Size", "type": "A4"}, {"name": "Width", "type": "N"}],
  "key": ["Size"], "rows": []})";

class AliasTablesOn : public ::testing::TestWithParam<Store> {
  protected:
    // Without an available store this returns early, before the alias and the tables are made.
    // googletest then runs the test body unless prepare() has recorded a skip or a fatal failure.
    void SetUp() override {
        std::filesystem::create_directories(t.dir() / "data");
        tables.prepare();
        if (!tables.available()) return;
        t.desktop().setAlias("Data", tables.where());
        testing::writeTable(tables.where(), "Colours", kColours);
        testing::writeTable(tables.where(), "Sizes", kSizes);
        // A table of another program: a file without our table, a database table without
        // the record column.
        tables.runElsewhere("Stray", GetParam() == Store::Sqlite ? "CREATE TABLE other (a)"
                                                                 : "CREATE TABLE {T} (a int)");
    }
    testing::TestDesktop t{true};
    // Must stay declared after t, whose folder its initializer uses. The data folder itself is
    // made later, in SetUp.
    testing::StoreUnderTest tables{GetParam(), t.dir() / "data"};
};

TEST_P(AliasTablesOn, OffersEachTableOfEachAliasWithItsColumns) {
    const auto found = aliasTables(t.desktop());
    // Fatal, because at() on the next line throws when the name is absent.
    ASSERT_TRUE(found.count(":Data:Colours")) << "tables: " << ::testing::PrintToString(found);
    EXPECT_THAT(found.at(":Data:Colours"), ElementsAre("Name", "Shade", "Label"));
    EXPECT_THAT(found.at(":Data:Sizes"), ElementsAre("Size", "Width"));
    EXPECT_FALSE(found.count(":Data:Stray")) << "what is no table of ours is not offered";
    EXPECT_FALSE(found.count(":Data:quen_locks"));
    // The Quen directory's own tables are offered beside them.
    ASSERT_TRUE(found.count(":Quen:TABTEXT"));
    EXPECT_THAT(found.at(":Quen:TABTEXT"), ::testing::Contains("TextLabel"));
}

TEST_P(AliasTablesOn, AFormInDesignModeCarriesThemOnceInAnEntryOfItsOwn) {
    t.play("open Example");
    // Declared before the designer it is passed to, so that it is destroyed after it.
    DesignLocks locks;
    FormDesigner designer(
        *t.desktop().findForm("Example"), t.dir(),
        {testing::publishedKeyOrder(), testing::shippedClassPalette(), locks, "ann"});
    // A braced list of two strings becomes a JSON array, not an object, so this compares an
    // ordered list of columns.
    EXPECT_EQ(designer.tables().at(":Data:Sizes"), nlohmann::json({"Size", "Width"}));
    const nlohmann::json all = t.desktop().snapshot().json();
    const nlohmann::json& form = all.at("forms").at(0);
    ASSERT_TRUE(form.contains("designTables"));
    EXPECT_EQ(form.at("designTables"), designer.tables());
    // The tables lie beside the design entry of the form, not a second time inside it.
    EXPECT_FALSE(form.at("design").contains("tables"));
}

INSTANTIATE_TEST_SUITE_P(Stores, AliasTablesOn, testing::kStores, testing::storeName);

TEST(AliasTables, AnAliasWhoseStoreCannotBeReadOffersNone) {
    testing::TestDesktop t{true};
    t.desktop().setAlias("Gone", std::filesystem::path(t.dir() / "no such folder"));
    // A host that begins with a slash names a socket directory to PostgreSQL's client library.
    // This one does not exist, so no server can answer.
    t.desktop().setAlias("Far", DatabaseUrl::parse("postgresql:///none?host=/no/such/socket"));
    const auto found = aliasTables(t.desktop());
    // Keeps the loop below from passing on an empty result, and shows that two unreadable aliases
    // do not cost the readable one its tables.
    EXPECT_TRUE(found.count(":Quen:TABTEXT"));
    for (const auto& [name, columns] : found) EXPECT_TRUE(name.starts_with(":Quen:")) << name;
}

}  // namespace
}  // namespace quen
