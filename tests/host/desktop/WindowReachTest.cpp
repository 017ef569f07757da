// A window can never be lost: however far its title bar is dragged up or left, or wherever
// its design puts it, its top edge stays inside and enough of its width to hold it. Past the
// right and bottom edges the workspace scrolls, so a window there keeps its place.
#include <gtest/gtest.h>

#include <string>

#include "host/desktop/Placement.h"
#include "tests/support/TestDesktop.h"

namespace quen {
namespace {

std::string note(int x, int y) {
    return R"({"title": "Note", "window": {"x": )" + std::to_string(x) + R"(, "y": )" +
           std::to_string(y) + R"(}, "page": {"w": 3000, "h": 1500}})";
}

struct Drag {
    const char* name;
    int x, y;          // where the drag lets the window go
    int wantX, wantY;  // where it stands then; W is the window's width
    bool offByWidth;   // wantX is counted from -W
};

TEST(WindowReach, ADraggedWindowKeepsItsTitleBarWithinReach) {
    testing::TestDesktop td;
    td.writeDesign("Note", note(300, 300));
    td.play("screen 12000 9000\nopen Note");
    const int w = td.desktop().findForm("Note")->window().w;
    const Drag drags[] = {
        {"within reach stays", 4000, 2000, 4000, 2000, false},
        {"far off the top left", -50000, -50000, kReachableTwips, 0, true},
        {"just within on the left", -w + kReachableTwips, 100, kReachableTwips, 100, true},
        {"above the top", 2000, -1, 2000, 0, false},
        {"far off the bottom right, where the workspace scrolls", 50000, 50000, 50000, 50000,
         false},
    };
    for (const auto& d : drags) {
        SCOPED_TRACE(d.name);
        td.play("place \"Note\" " + std::to_string(d.x) + " " + std::to_string(d.y));
        const Rect& r = td.desktop().findForm("Note")->window();
        EXPECT_EQ(r.x, d.offByWidth ? -w + d.wantX : d.wantX);
        EXPECT_EQ(r.y, d.wantY);
    }
}

TEST(WindowReach, AWindowDesignedOutOfReachComesBackWhenTheScreenIsKnown) {
    testing::TestDesktop td;
    td.writeDesign("Note", note(-20000, -5000));
    td.play("open Note\nscreen 9000 6000");
    const Rect& r = td.desktop().findForm("Note")->window();
    EXPECT_EQ(r.x, -r.w + kReachableTwips);
    EXPECT_EQ(r.y, 0);
}

TEST(WindowReach, ANarrowWindowStaysWholeInside) {
    Rect app{0, 0, 9000, 6000};
    EXPECT_EQ(keepWithinReach(app, {-5000, 100, 300, 300}), (Point{0, 100}));
    // At the edge of int's range, kept and not wrapped round.
    EXPECT_EQ(keepWithinReach(app, {-2147483647, -2147483647, 3000, 1500}),
              (Point{-3000 + kReachableTwips, 0}));
}

}  // namespace
}  // namespace quen
