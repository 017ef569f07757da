// The class form's page: the 23 class objects nested as the class tree, each labelled with
// its name, and the start-up that runs when the first user form opens it.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "tests/classform/ClassFormTest.h"

namespace quen::testing {
namespace {

// Checks the class form's page against a hand-kept table, kTree, in which a row gives a class
// object's name, its parent, its place and the text object that labels it. The ClassTree tests
// open an empty user form first, since that brings up the class form they inspect. The last test
// uses the plain fixture instead, because it must rewrite the class form's design file before
// anything opens it; it then reads the labels back through the same table.
struct ClassBox {
    const char* name;
    const char* parent;
    Rect rect;
    const char* label;
    int labelW, labelH;
};

// Positions count from the parent's corner, not the page's: Bcclose at x 105 with width 2940 ends
// at 3045, inside Bclose's width of 3165. A class added to the form needs a row here and a new
// total in the count below.
constexpr ClassBox kTree[] = {
    {"Blank", "Page", {15, 15, 8925, 6225}, "label", 1695, 195},
    {"BConfirm", "Blank", {5895, 5145, 2490, 375}, "label", 1695, 195},
    {"Toggle", "Blank", {1950, 105, 2820, 450}, "label", 1695, 195},
    {"BLatch", "Blank", {135, 795, 5527, 4948}, "label1", 1695, 195},
    {"BShadow", "BLatch", {105, 283, 5353, 4515}, "label", 1695, 195},
    {"Bclose", "BShadow", {120, 392, 3165, 3105}, "label", 1605, 193},
    {"Bcclose", "Bclose", {105, 268, 2940, 2490}, "label", 1605, 193},
    {"Bmega", "Bcclose", {120, 300, 2730, 1680}, "label", 1695, 195},
    {"Bweirdclose", "Bmega", {75, 272, 2460, 810}, "label", 1695, 195},
    {"Bsetvar", "BShadow", {135, 3675, 2055, 375}, "label", 1695, 195},
    {"BMessage", "BShadow", {3345, 165, 1905, 1965}, "label", 1695, 195},
    {"Bok", "BMessage", {75, 450, 1755, 375}, "label", 1695, 195},
    {"BCancel", "BMessage", {75, 990, 1755, 375}, "label", 1695, 195},
    {"Tip", "BShadow", {3375, 2340, 1905, 660}, "label", 1695, 195},
    {"TH", "Blank", {5835, 5640, 2490, 375}, "label", 1695, 195},
    {"Bfield", "Blank", {5685, 148, 3105, 4455}, "label", 1695, 195},
    {"DL", "Bfield", {105, 422, 2865, 3390}, "label", 1695, 195},
    {"DLConfirm", "DL", {75, 315, 1860, 510}, "label", 1695, 195},
    {"Ddate", "DL", {105, 945, 1845, 495}, "label", 1695, 195},
    {"Dlook", "DL", {105, 1470, 2685, 1860}, "label", 1695, 195},
    {"DField", "Dlook", {90, 285, 2490, 1485}, "label", 1695, 195},
    {"DF", "DField", {135, 375, 1995, 420}, "label", 1695, 195},
    {"LT", "Bfield", {150, 3930, 2370, 345}, "label", 1695, 195},
};

class ClassTree : public ClassFormTest {
  protected:
    // The design has to be on disk before the script opens it; without an open user form, page()
    // would have no class form to find.
    void SetUp() override {
        writeUserForm("Empty", "");
        t.play("open Empty");
    }
    Object& page() { return t.desktop().findForm("Corvane")->root().child("Page"); }
};

TEST_F(ClassTree, EveryClassObjectLiesInItsParentWithItsLabel) {
    int boxes = 0;
    struct Count {
        static int all(const Object& o) {
            int n = 0;
            // Adds 1 for a box and then descends into the child whatever its kind; the object
            // passed in is not counted itself.
            for (const auto& c : o.children()) n += (c->kind() == ObjectKind::Box) + all(*c);
            return n;
        }
    };
    boxes = Count::all(page());
    // The look-ups below find missing boxes; this total finds extra ones that no row names.
    EXPECT_EQ(boxes, 23);
    for (const auto& c : kTree) {
        SCOPED_TRACE(c.name);
        Object* box = page().find(c.name);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->name(), c.name);
        EXPECT_EQ(box->kind(), ObjectKind::Box);
        EXPECT_EQ(box->container()->name(), c.parent);
        EXPECT_EQ(box->rect(), c.rect);
        // Wholly inside the parent.
        if (std::string(c.parent) != "Page") {
            // Blank is the one row lying directly on the page, so it does not get here. Edges may
            // touch: TH ends at 5835 + 2490 = 8325 of Blank's 8925.
            const Rect& p = box->container()->rect();
            EXPECT_LE(box->rect().x + box->rect().w, p.w);
            EXPECT_LE(box->rect().y + box->rect().h, p.h);
        }
        Object& label = box->child(c.label);
        EXPECT_EQ(label.kind(), ObjectKind::Text);
        EXPECT_EQ(label.rect(), (Rect{30, 30, c.labelW, c.labelH}));
        EXPECT_EQ(label.text(), c.name);
        // Counts direct children, so a second text in a class box fails even when the right label
        // is present.
        int texts = 0;
        for (const auto& child : box->children()) texts += child->kind() == ObjectKind::Text;
        EXPECT_EQ(texts, 1);
    }
}

TEST_F(ClassTree, ThePageCarriesTheNoteBesideTheTree) {
    std::vector<const Object*> texts;
    for (const auto& c : page().children())
        if (c->kind() == ObjectKind::Text) texts.push_back(c.get());
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0]->rect(), (Rect{375, 6403, 4410, 585}));
    EXPECT_EQ(texts[0]->text(),
              "Surrogate Quen Form.  This is where all the code is routed to where it can act as "
              "an Quen Library");
}

TEST_F(ClassTree, StartUpResetsTheCounterOpensTheToolLibraryAndKeepsTheFormHidden) {
    corvane::CorvaneState& s = corvane();
    EXPECT_EQ(s.registry.nextOb, 0);
    // An unassigned FirstTime would not prove that the start-up ran, so assignment is checked
    // before the value.
    ASSERT_TRUE(s.FirstTime.isAssigned());
    EXPECT_FALSE(s.FirstTime.asLogical());
    EXPECT_TRUE(s.Tesmid.isAttached());
    EXPECT_TRUE(transcriptHas("library \"Tesmid\" opened"));
    EXPECT_FALSE(t.desktop().findForm("Corvane")->shown());
}

using ClassFormStartUp = ClassFormTest;

TEST_F(ClassFormStartUp, EachClassObjectShowsItsOwnNameInItsLabel) {
    // A class form whose labels all read "?": the start-up writes each class name back,
    // except into BLatch's label1, which keeps its designed text.
    auto file = t.dir() / "Corvane.json";
    // The temporary stream closes at the end of this statement, before the same file is opened for
    // writing.
    nlohmann::json doc = nlohmann::json::parse(std::ifstream(file));
    struct Walk {
        static void all(nlohmann::json& o) {
            if (o.value("type", "") == "text" && o.contains("name")) o["text"] = "?";
            if (o.contains("children"))
                for (auto& c : o["children"]) all(c);
        }
    };
    Walk::all(doc["page"]);
    // The temporary writer is destroyed, and so flushed, at the semicolon; the open that follows
    // then reads the whole design.
    std::ofstream(file) << doc.dump();
    writeUserForm("Empty", "");
    t.play("open Empty");
    Object& page = t.desktop().findForm("Corvane")->root().child("Page");
    for (const auto& c : kTree) {
        SCOPED_TRACE(c.name);
        // The std::string is needed because == on two char pointers would compare addresses.
        // Toggle must read "Toggle" again, while BLatch still reads "?".
        EXPECT_EQ(page.find(c.name)->child(c.label).text(),
                  std::string(c.label) == "label" ? c.name : "?");
    }
}

}  // namespace
}  // namespace quen::testing
