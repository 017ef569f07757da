// The demonstration form as it opens: every object in its place with its size, name, text
// and fill, and nothing else on the page.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "host/desktop/Desktop.h"
#include "host/desktop/OpenForm.h"
#include "host/objects/BitmapObject.h"
#include "host/objects/CheckBoxField.h"
#include "host/objects/ListObject.h"
#include "host/objects/Object.h"
#include "host/objects/TableFrame.h"
#include "tests/support/TestDesktop.h"

namespace quen {
namespace {

using testing::TestDesktop;

// Fill::Clear asks only that an object be transparent, whatever colour it carries. The other
// values ask for that exact host colour and for an object that is not transparent; expectFill
// makes the comparison.
enum class Fill { Grey, White, Cyan, Yellow, Black, Clear };

// One object: a path from the page, its kind, place, size and fill, and the text it shows
// where it shows one. A path segment is a name; 'TEXT' or 'TEXT'N is the Nth unnamed child
// showing TEXT; <kind> or <kind>N is the Nth unnamed child of that kind.
struct Placed {
    // Segments are separated by "/" and start at the page's own children, so the page itself has
    // no row.
    std::string path;
    ObjectKind kind;
    // The place is relative to the container, not the page: Analyte lies at 5158, 15 and its
    // ListField at 15, 15 inside it. For a line, w and h are the run from its first end to its
    // other, so h may be 0 or negative.
    int x, y, w, h;
    Fill fill;
    // Null means that the text is not compared at all, while "" demands an object showing no text.
    // A caption found through a 'TEXT' segment needs no entry here, since finding it has already
    // matched its text.
    const char* text = nullptr;
};

using K = ObjectKind;

// The picture buttons share one inner structure; only the outer box and caption differ.
struct PictureButton {
    const char* box;  // a name, or <box> for the unnamed one
    Rect rect;
    // The name of the box laid over both pictures inside fred1. It must match the form's name to
    // the letter, including the sign and number at its end.
    const char* instance;
    const char* caption;
    // Only the caption's height on the button varies; its x of 75 and its size of 900 x 225 are
    // the same for the four.
    int captionY;
};

// Both the layout rows and the picture checks run over this table, so a button added here is
// covered by both. The rectangles are relative to the page.
constexpr PictureButton kPictureButtons[] = {
    {"Box1", {15, 15, 1095, 1005}, "_BLatch_myclose¬67", "BLatch", 690},
    {"Box2", {15, 1085, 1095, 900}, "_Bclose_¬68", "BClose", 645},
    {"Box3", {15, 2050, 1095, 900}, "_BMega_1¬69", "BMega", 645},
    {"<box>", {15, 3015, 1095, 915}, "_Bshadow_1¬66", "Bshadow", 660},
};

// Builds the full list of rows: six for each picture button, 24 in all, followed by the fixed
// ones. Containers need rows of their own besides their contents, because the layout test reports
// any object below the page that no row names.
std::vector<Placed> expectedLayout() {
    std::vector<Placed> rows;
    for (const auto& b : kPictureButtons) {
        // A string rather than the bare pointer, so that + joins path segments. For the first
        // button the instance's path becomes "Box1/fred1/_BLatch_myclose¬67"; for the last,
        // "<box>" selects the unnamed box and the rest follows in the same way.
        std::string box = b.box;
        const Rect& r = b.rect;
        rows.push_back({box, K::Box, r.x, r.y, r.w, r.h, Fill::Grey});
        rows.push_back({box + "/fred1", K::Box, 30, 30, 975, 619, Fill::Clear});
        rows.push_back({box + "/fred1/btnDown", K::Bitmap, 12, 15, 948, 585, Fill::Clear});
        rows.push_back({box + "/fred1/btnup", K::Bitmap, 12, 15, 948, 585, Fill::Clear});
        rows.push_back({box + "/fred1/" + b.instance, K::Box, 18, 21, 945, 585, Fill::Clear});
        // The quotes make the caption a 'TEXT' segment, since this text has no name of its own on
        // the form.
        rows.push_back(
            {box + "/'" + b.caption + "'", K::Text, 75, b.captionY, 900, 225, Fill::Grey});
    }
    // The order of these rows does not matter, as each path is looked up on its own. The numbers
    // in paths such as 'DLook'2 do depend on the form: they count matching children in the
    // container's order, so restacking the annotations would change which object a row means.
    std::vector<Placed> fixed = {
        // Push buttons with their labels.
        {"_Bmega_Mybutton¬60", K::Button, 15, 3990, 1425, 345, Fill::Grey},
        {"_Bmega_Mybutton¬60/'BMega'", K::Text, 420, 60, 585, 225, Fill::Grey},
        {"_BCClose_Mybutton¬59", K::Button, 15, 4335, 1425, 420, Fill::Grey},
        {"_BCClose_Mybutton¬59/'Bcclose'", K::Text, 367, 97, 690, 225, Fill::Grey},
        {"_Bsetvar_another¬62", K::Button, 15, 4755, 1425, 420, Fill::Grey},
        {"_Bsetvar_another¬62/'setvar2'", K::Text, 390, 97, 645, 225, Fill::Grey},
        {"_Bweirdclose_Hello¬60", K::Button, 15, 5175, 1425, 420, Fill::Grey},
        {"_Bweirdclose_Hello¬60/'Bweirdclose'", K::Text, 180, 97, 1065, 225, Fill::Grey},
        {"_Bsetvar_mine¬61", K::Button, 15, 5593, 1425, 420, Fill::Grey},
        {"_Bsetvar_mine¬61/'setvar'", K::Text, 442, 97, 540, 225, Fill::Grey},

        // The table frame in mybox.
        {"mybox", K::Box, 1397, 148, 3429, 1804, Fill::Grey},
        {"mybox/RecordBar", K::Box, 68, 316, 3296, 180, Fill::Cyan},
        {"mybox/'LT'", K::Text, 88, 1577, 360, 225, Fill::Grey},
        {"mybox/_LT_2", K::TableFrame, -2, 0, 3437, 1515, Fill::Clear},
        {"mybox/_LT_2/<header>", K::Header, 0, 0, 3436, 316, Fill::Grey},
        {"mybox/_LT_2/<header>/'TabName'", K::Text, 105, 75, 885, 166, Fill::Grey},
        {"mybox/_LT_2/<header>/'TextLabel'", K::Text, 1095, 75, 811, 166, Fill::Grey},
        {"mybox/_LT_2/<header>/'Text'", K::Text, 2011, 75, 1321, 166, Fill::Grey},
        {"mybox/_LT_2/TheRecord", K::Record, 0, 316, 3436, 180, Fill::Clear},
        {"mybox/_LT_2/TheRecord/TabName", K::Field, 105, 0, 855, 165, Fill::Clear},
        {"mybox/_LT_2/TheRecord/TextLabel", K::Field, 1095, 0, 780, 165, Fill::Clear},
        {"mybox/_LT_2/TheRecord/Text", K::Field, 2011, 0, 1290, 166, Fill::Clear},

        // The table frame in fr, with its confirmation check box.
        {"fr", K::Box, 1541, 2038, 2754, 3180, Fill::Grey},
        {"fr/RecordBar", K::Box, 100, 1307, 2559, 180, Fill::White},
        {"fr/'LT'", K::Text, 240, 2792, 390, 225, Fill::Grey},
        {"fr/_BConfirm_¬82", K::Field, 799, 2752, 1720, 315, Fill::Grey},
        {"fr/_BConfirm_¬82/#push", K::Button, 15, 15, 1690, 285, Fill::Grey},
        {"fr/_BConfirm_¬82/#push/'Confirm Delete'", K::Text, 250, 15, 1425, 255, Fill::Grey},
        {"fr/_LT_¬1", K::TableFrame, 30, 30, 2700, 2625, Fill::Clear},
        {"fr/_LT_¬1/<header>", K::Header, 0, 0, 2699, 377, Fill::Grey},
        {"fr/_LT_¬1/<header>/'TabName'", K::Text, 105, 75, 1080, 226, Fill::Grey},
        {"fr/_LT_¬1/<header>/'Text'", K::Text, 1290, 75, 1305, 226, Fill::Grey},
        {"fr/_LT_¬1/TheRecord", K::Record, 0, 377, 2699, 180, Fill::Clear},
        {"fr/_LT_¬1/TheRecord/a", K::Field, 105, 0, 1080, 165, Fill::Clear},
        {"fr/_LT_¬1/TheRecord/c", K::Field, 1290, 0, 1275, 166, Fill::Clear},

        // Drop-down lists.
        {"Analyte", K::Box, 5158, 15, 2207, 690, Fill::Grey},
        {"Analyte/ListField", K::Field, 15, 15, 1470, 360, Fill::White, ""},
        {"Analyte/_DLook_¬83", K::Button, 1500, 15, 390, 360, Fill::Grey, ""},
        {"Analyte/DS", K::Text, 152, 405, 1470, 240, Fill::Grey, "TABTEXT"},
        {"Analyte1", K::Box, 5158, 920, 2207, 690, Fill::Grey},
        {"Analyte1/ListField", K::Field, 15, 15, 1470, 360, Fill::White, ""},
        {"Analyte1/_DLook_¬83", K::Button, 1500, 15, 390, 360, Fill::Grey, ""},
        {"Analyte1/DS", K::Text, 152, 405, 1470, 240, Fill::Grey, "TABTEXT2"},
        {"mainlist", K::Box, 5158, 1825, 2207, 690, Fill::Grey},
        {"mainlist/ListField", K::Field, 15, 15, 1470, 360, Fill::White, ""},
        {"mainlist/_DL_¬63", K::Button, 1500, 15, 390, 360, Fill::Grey, ""},
        {"mainlist/DS", K::Text, 17, 435, 2100, 240, Fill::Grey, ":Quen:TabText.Text"},
        {"mainlist2", K::Box, 5158, 2730, 2207, 690, Fill::Grey},
        {"mainlist2/ListField", K::Text, 47, 45, 1380, 300, Fill::Grey, "Fell"},
        {"mainlist2/_DL_¬70", K::Button, 1500, 15, 390, 360, Fill::Grey, ""},
        {"mainlist2/DS", K::Text, 17, 435, 2175, 240, Fill::Grey, ":Quen:TabText.Text"},
        {"mainlist3", K::Box, 5158, 3635, 1907, 390, Fill::Grey},
        {"mainlist3/ListField", K::Text, 47, 45, 1380, 300, Fill::Grey, "01/13/94"},
        {"mainlist3/_DDate_¬71", K::Button, 1500, 15, 390, 360, Fill::Grey, ""},
        {"fred", K::Box, 5158, 4240, 1907, 390, Fill::Grey},
        {"fred/ListField", K::Field, 17, 15, 1470, 360, Fill::White, ""},
        {"fred/_DDate_¬71", K::Button, 1500, 15, 390, 360, Fill::Grey, ""},
        {"mainlist1", K::Box, 5338, 4860, 2372, 900, Fill::Grey},
        {"mainlist1/ListField", K::Field, 15, 15, 1995, 375, Fill::White, ""},
        {"mainlist1/ListField/List", K::List, 1710, 30, 255, 315, Fill::White},
        {"mainlist1/_DLConfirm_¬65", K::Button, 1605, 30, 390, 360, Fill::Grey, ""},
        {"mainlist1/_BConfirm_¬82", K::Field, 247, 480, 1720, 315, Fill::Grey},
        {"mainlist1/_BConfirm_¬82/push", K::Button, 15, 15, 1690, 285, Fill::Grey},
        {"mainlist1/_BConfirm_¬82/push/'Confirm Change'", K::Text, 250, 15, 1425, 255, Fill::Grey},

        // Annotations: the class beside each drop-down box, and the note.
        {"'DLook'1", K::Text, 7905, 105, 810, 375, Fill::Yellow},
        {"<line>1", K::Line, 7065, 255, 840, 0, Fill::Black},
        {"'DLook'2", K::Text, 7830, 930, 810, 375, Fill::Yellow},
        {"<line>2", K::Line, 6990, 1065, 840, 0, Fill::Black},
        {"'DL'1", K::Text, 7815, 1815, 810, 375, Fill::Yellow},
        {"<line>3", K::Line, 7020, 1995, 840, 0, Fill::Black},
        {"'DL'2", K::Text, 7710, 2760, 810, 375, Fill::Yellow},
        {"<line>4", K::Line, 6975, 2925, 840, 0, Fill::Black},
        {"'DDate'1", K::Text, 7650, 3615, 810, 360, Fill::Yellow},
        {"<line>5", K::Line, 6990, 3840, 840, 0, Fill::Black},
        {"'DDate'2", K::Text, 7575, 4275, 810, 360, Fill::Yellow},
        {"<line>6", K::Line, 6915, 4530, 840, 0, Fill::Black},
        {"'DLConfirm'", K::Text, 7815, 4905, 1575, 360, Fill::Yellow},
        {"<line>7", K::Line, 7245, 5130, 840, 0, Fill::Black},
        {"'Both Objects are a \"Bconfirm\"'", K::Text, 2025, 5385, 1770, 525, Fill::Yellow},
        // Rising from the note to the line between the check boxes: the box 3705, 5340,
        // 1335 x 330 drawn from its bottom left corner.
        {"<line>8", K::Line, 3705, 5670, 1335, -330, Fill::Black},
        {"<line>9", K::Line, 4035, 5040, 1530, 420, Fill::Black},
    };
    rows.insert(rows.end(), fixed.begin(), fixed.end());
    return rows;
}

// The host calls an unnamed object "#<kind><n>"; "#push" is a name of the design's own.
// Rectangles and colours as text, so that a failure shows the numbers.
std::string str(const Rect& r) {
    return std::to_string(r.x) + " " + std::to_string(r.y) + " " + std::to_string(r.w) + " " +
           std::to_string(r.h);
}

// Gives the three components in the order red, green, blue, so two colours compare equal only when
// all three agree.
std::string str(Color c) {
    return std::to_string(c.r) + " " + std::to_string(c.g) + " " + std::to_string(c.b);
}

// True when the name is "#", the object's own kind name and then one or more digits, with nothing
// after them. The size test rejects a bare prefix without a number. "#push" has no digits at its
// end, so it counts as a name and is found by exact comparison.
bool unnamed(const Object& o) {
    std::string prefix = std::string("#") + kindName(o.kind());
    const std::string& n = o.name();
    return n.size() > prefix.size() && n.compare(0, prefix.size(), prefix) == 0 &&
           n.find_first_not_of("0123456789", prefix.size()) == std::string::npos;
}

// The child that one path segment selects, or null.
const Object* select(const Object& container, const std::string& segment) {
    // Reads the number after the closing mark, or gives 1 when nothing follows. In 'DLook'2 the
    // closing quote is at index 6, so reading from 7 gives 2. Anything there that does not start
    // as a number makes stoi throw.
    auto nth = [](const std::string& s, std::size_t from) {
        return from < s.size() ? std::stoi(s.substr(from)) : 1;
    };
    // Counts matches only, not all children, and from 1. It is raised as the last operand of each
    // && below, so a child that fails an earlier test is not counted.
    int seen = 0;
    // Looking at front() needs a segment of at least one character, so a path must not contain
    // "//" or begin with "/".
    if (segment.front() == '\'') {
        // Searching from the end lets the text itself hold an apostrophe. For 'DL'1 the closing
        // quote is at 3, and the two characters from index 1 give DL.
        std::size_t close = segment.rfind('\'');
        std::string text = segment.substr(1, close - 1);
        int want = nth(segment, close + 1);
        for (const auto& c : container.children())
            if (unnamed(*c) && c->text() == text && ++seen == want) return c.get();
        return nullptr;
    }
    // Selects by kind: "<line>8" closes at index 5, giving the kind name "line" and the eighth
    // unnamed line. Named children of the same kind are passed over, so naming an object shifts
    // the numbers of those after it.
    if (segment.front() == '<') {
        std::size_t close = segment.find('>');
        ObjectKind kind = objectKindFromName(segment.substr(1, close - 1));
        int want = nth(segment, close + 1);
        for (const auto& c : container.children())
            if (unnamed(*c) && c->kind() == kind && ++seen == want) return c.get();
        return nullptr;
    }
    // A plain name must match in full, and the first child bearing it wins.
    for (const auto& c : container.children())
        if (c->name() == segment) return c.get();
    return nullptr;
}

// Walks down one segment at a time and gives null as soon as one selects nothing, so a missing
// container and a missing child look the same to the caller. An empty path gives the page itself.
const Object* resolve(const Object& page, const std::string& path) {
    const Object* o = &page;
    std::stringstream parts(path);
    // Texts hold no "/", so it can separate the segments.
    for (std::string segment; o && std::getline(parts, segment, '/');) o = select(*o, segment);
    return o;
}

// Gathers everything below o at any depth but not o itself, which is why the page needs no row.
// The set holds bare pointers, good only while the form and its objects live.
void collect(const Object& o, std::set<const Object*>& out) {
    for (const auto& c : o.children()) {
        out.insert(c.get());
        collect(*c, out);
    }
}

void expectFill(const Object& o, Fill fill) {
    switch (fill) {
        case Fill::Clear:
            // Returns rather than breaks, because the check after the switch demands the opposite.
            EXPECT_TRUE(o.transparent());
            return;
        case Fill::Grey:
            EXPECT_EQ(str(o.color()), str(Gray));
            break;
        case Fill::White:
            EXPECT_EQ(str(o.color()), str(White));
            break;
        case Fill::Cyan:
            EXPECT_EQ(str(o.color()), str(Cyan));
            break;
        case Fill::Yellow:
            EXPECT_EQ(str(o.color()), str(Yellow));
            break;
        case Fill::Black:
            EXPECT_EQ(str(o.color()), str(Black));
            break;
    }
    // Reached by every colour case. Without it, an object with the right colour set but drawn
    // transparent would pass as filled.
    EXPECT_FALSE(o.transparent());
}

class DemoLayout : public ::testing::Test {
  protected:
    // The form must be opened before it can be looked up, and it is found under "quenexample", not
    // under the name used to open it. A failed ASSERT here keeps the test body from running, so
    // the tests can use form and page without checking them.
    void SetUp() override {
        t.play("open Pravel\n");
        form = t.desktop().findForm("quenexample");
        ASSERT_NE(form, nullptr) << t.transcript();
        page = form->root().findChild("Page");
        ASSERT_NE(page, nullptr);
    }

    // Finds an object or records a failure naming the path. ASSERT macros cannot be used in a
    // function that returns a value, so after a miss it hands back the page, merely to have
    // something to refer to; the test is already marked as failed.
    const Object& at(const std::string& path) {
        const Object* o = resolve(*page, path);
        if (!o) ADD_FAILURE() << "no object at " << path;
        return o ? *o : *page;
    }

    TestDesktop t{/*shipped=*/true};
    // Both pointers look into the desktop owned by t and own nothing themselves.
    OpenForm* form = nullptr;
    const Object* page = nullptr;
};

TEST_F(DemoLayout, TheFormIsNamedTitledAndSized) {
    EXPECT_EQ(form->root().name(), "_MyForm_");
    EXPECT_EQ(form->module(), "Pravel");
    EXPECT_EQ(str(page->rect()), "0 0 9568 6028");
    EXPECT_EQ(form->root().children().size(), 1u) << "one page";
}

TEST_F(DemoLayout, EveryObjectLiesWhereTheLayoutPutsItAndNothingElseIsOnThePage) {
    // Checks both ways: each row must find its object, and afterwards each object on the page must
    // have been found by a row. Gathering pointers rather than names keeps apart objects whose
    // names repeat in different containers.
    std::set<const Object*> listed;
    for (const Placed& row : expectedLayout()) {
        SCOPED_TRACE(row.path);
        const Object* o = resolve(*page, row.path);
        // Ends the whole test at the first missing object, since the checks after it dereference
        // o. The later mismatches use EXPECT and so are all reported in one run.
        ASSERT_NE(o, nullptr) << "missing";
        // insert reports false when another row has already led to this object, as when two paths
        // name it in different ways.
        EXPECT_TRUE(listed.insert(o).second) << "listed twice";
        EXPECT_EQ(o->kind(), row.kind) << kindName(o->kind());
        EXPECT_EQ(str(o->rect()), str(Rect{row.x, row.y, row.w, row.h}));
        expectFill(*o, row.fill);
        if (row.text) {
            EXPECT_EQ(o->text(), row.text);
        }
        EXPECT_TRUE(o->visible());
    }
    std::set<const Object*> all;
    collect(*page, all);
    // An object left over here is new on the form or has lost its row; its own path in the message
    // tells where it sits.
    for (const Object* o : all) {
        EXPECT_TRUE(listed.count(o)) << "not in the layout: " << o->path();
    }
}

// Where objects overlap, the one that must receive the mouse or show through lies where
// the classes expect it in the stacking order.
TEST_F(DemoLayout, OverlappingObjectsAreStackedAsTheClassesNeed) {
    struct Order {
        const char* below;
        const char* above;
    } orders[] = {
        {"Box1/fred1/btnDown", "Box1/fred1/btnup"},
        {"Box1/fred1/btnup", "Box1/fred1/_BLatch_myclose¬67"},
        {"<box>/fred1/btnDown", "<box>/fred1/btnup"},
        {"<box>/fred1/btnup", "<box>/fred1/_Bshadow_1¬66"},
        {"mybox/RecordBar", "mybox/_LT_2"},
        {"fr/RecordBar", "fr/_LT_¬1"},
        {"mainlist1/ListField", "mainlist1/_DLConfirm_¬65"},
    };
    for (const auto& o : orders) {
        SCOPED_TRACE(std::string(o.below) + " below " + o.above);
        const Object& below = at(o.below);
        const Object& above = at(o.above);
        // Positions can be compared only among children of one container, so both paths of a pair
        // must name siblings.
        ASSERT_EQ(below.container(), above.container());
        const auto& kids = below.container()->children();
        // Compares addresses, not names, to find the place in the list. The list's size stands for
        // "not found".
        auto index = [&](const Object& x) {
            for (std::size_t i = 0; i < kids.size(); ++i)
                if (kids[i].get() == &x) return i;
            return kids.size();
        };
        // Children are held from bottom to top, so the lower object must have the smaller index.
        EXPECT_LT(index(below), index(above));
    }
    // A press on the right end of the drop-down field reaches the confirming button.
    const Object& button = at("mainlist1/_DLConfirm_¬65");
    // The point is near the middle of the 390 x 360 button. Within mainlist1 it falls at 1605 +
    // 200 = 1805 and 30 + 180 = 210, which is also inside ListField (15 to 2010 across, 15 to 390
    // down) and its List. Only the stacking order makes the button the one hit.
    Point p = button.screenOrigin();
    EXPECT_EQ(form->root().hit({p.x + 200, p.y + 180}), &button);
}

TEST_F(DemoLayout, TableFramesAndTheirFieldsAreBoundToTheSampleTable) {
    // The object's name and its column are separate: in the fr frame the fields a and c show
    // TabName and Text, so renaming a field does not rebind it.
    struct Bound {
        const char* path;
        const char* column;
    } bound[] = {
        {"mybox/_LT_2/TheRecord/TabName", "TabName"},
        {"mybox/_LT_2/TheRecord/TextLabel", "TextLabel"},
        {"mybox/_LT_2/TheRecord/Text", "Text"},
        {"fr/_LT_¬1/TheRecord/a", "TabName"},
        {"fr/_LT_¬1/TheRecord/c", "Text"},
    };
    EXPECT_EQ(at("mybox/_LT_2").as<TableFrame>().tableName(), ":Quen:TABTEXT.DB");
    EXPECT_EQ(at("fr/_LT_¬1").as<TableFrame>().tableName(), ":Quen:TABTEXT.DB");
    for (const auto& b : bound) {
        SCOPED_TRACE(b.path);
        EXPECT_EQ(at(b.path).as<FieldObject>().fieldName(), b.column);
    }
    // The drop-downs' fields are unbound: the classes write into them.
    for (const char* path : {"Analyte/ListField", "Analyte1/ListField", "mainlist/ListField",
                             "fred/ListField", "mainlist1/ListField"}) {
        SCOPED_TRACE(path);
        // An empty field name is how an unbound field shows itself.
        EXPECT_EQ(at(path).as<FieldObject>().fieldName(), "");
    }
}

TEST_F(DemoLayout, CheckBoxesDropDownListAndPicturesAreWhatTheClassesRead) {
    for (const char* path : {"fr/_BConfirm_¬82", "mainlist1/_BConfirm_¬82"}) {
        SCOPED_TRACE(path);
        const auto& box = at(path).as<CheckBoxField>();
        EXPECT_EQ(box.display(), FieldDisplay::CheckBox);
        // These are the values that the box holds when ticked and when cleared, so code reading it
        // must compare with "Y" and "N".
        EXPECT_EQ(box.checkedValue(), "Y");
        EXPECT_EQ(box.uncheckedValue(), "N");
    }
    EXPECT_EQ(at("mainlist1/ListField").as<FieldObject>().display(), FieldDisplay::DropDown);
    // The order counts as well as the words, since vectors compare element by element.
    EXPECT_EQ(at("mainlist1/ListField/List").as<ListObject>().items(),
              (std::vector<std::string>{"this", "is", "my", "own", "private", "lookup", "list"}));
    for (const auto& b : kPictureButtons) {
        SCOPED_TRACE(b.box);
        std::string fred1 = std::string(b.box) + "/fred1/";
        for (const char* face : {"btnup", "btnDown"}) {
            const auto& bitmap = at(fred1 + face).as<BitmapObject>();
            EXPECT_FALSE(bitmap.picture().empty());
            // The picture name is taken as a file name within the pictures folder of the test
            // desktop's directory, so the file must be there as well as named by the bitmap.
            EXPECT_TRUE(std::filesystem::is_regular_file(t.dir() / "pictures" / bitmap.picture()))
                << bitmap.picture();
        }
        // The two faces must name different files, or a press would show no change. Only the names
        // are compared, not what the pictures contain.
        EXPECT_NE(at(fred1 + "btnup").as<BitmapObject>().picture(),
                  at(fred1 + "btnDown").as<BitmapObject>().picture());
    }
}

}  // namespace
}  // namespace quen
