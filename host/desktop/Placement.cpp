/*
 * Moves a form's corner back from the far edges: bottom 1000, height 300, y 800 gives 640.
 */
#include "host/desktop/Placement.h"

namespace quen {

Point placeAtPointer(const Rect& app, Point pointer, int w, int h) {
    Point at = pointer;
    if (at.y + h > app.y + app.h) at.y = app.y + app.h - h - kEdgeInsetTwips;
    if (at.x + w > app.x + app.w) at.x = app.x + app.w - w - kEdgeInsetTwips;
    return at;
}

}  // namespace quen
