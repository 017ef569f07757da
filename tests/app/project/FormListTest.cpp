// The start page's list: the designs of a directory, by title, and nothing else there.
#include <gtest/gtest.h>

#include <fstream>

#include "app/project/FormList.h"
#include "tests/support/TestDesktop.h"

namespace quen {
namespace {

// Fills a temporary directory with designs and look-alikes, then checks what listForms returns and
// the JSON formListJson makes of it. Titles decide the order: Accounts in Zeta comes before Stock
// in Alpha, though the module names sort the other way.
TEST(FormList, ListsTheDesignsByTitleAndSkipsOtherFiles) {
    testing::TestDesktop t;
    t.writeDesign("Zeta", R"({"title": "Accounts", "page": {"w": 100, "h": 100}})");
    t.writeDesign("Alpha", R"({"title": "Stock", "page": {"w": 100, "h": 100}})");
    // The title is a number, not a text, so Broken is left out and two forms remain, not three.
    t.writeDesign("Broken", R"({"title": 5})");
    std::ofstream(t.dir() / "Notes.txt") << "not a design";
    std::ofstream(t.dir() / "Data.json") << "[1, 2]";
    // A folder is no design even when its name ends in .json.
    std::filesystem::create_directory(t.dir() / "Folder.json");

    std::vector<FormListing> forms = listForms(t.dir());
    ASSERT_EQ(forms.size(), 2u);
    EXPECT_EQ(forms[0].module, "Zeta");
    EXPECT_EQ(forms[0].title, "Accounts");
    EXPECT_EQ(forms[1].module, "Alpha");
    EXPECT_EQ(forms[1].title, "Stock");
    EXPECT_EQ(formListJson(forms),
              R"([{"module":"Zeta","title":"Accounts"},{"module":"Alpha","title":"Stock"}])");
}

TEST(FormList, AMissingDirectoryListsNothing) {
    EXPECT_EQ(formListJson(listForms("/nonexistent/quen")), "[]");
}

}  // namespace
}  // namespace quen
