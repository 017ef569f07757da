#include "host/desktop/Placement.h"

#include <algorithm>
#include <cstdint>

namespace quen {

Point placeAtPointer(const Rect& app, Point pointer, int w, int h) {
    Point at = pointer;
    if (at.y + h > app.y + app.h) at.y = app.y + app.h - h - kEdgeInsetTwips;
    if (at.x + w > app.x + app.w) at.x = app.x + app.w - w - kEdgeInsetTwips;
    return at;
}

Point keepWithinReach(const Rect& app, const Rect& window) {
    const int w = std::max(window.w, 0);
    // In 64 bits, so that a window at the edge of int's range is not wrapped round.
    const std::int64_t left = std::int64_t{app.x} - w + std::min(w, kReachableTwips);
    return {static_cast<int>(std::max<std::int64_t>(window.x, left)), std::max(window.y, app.y)};
}

}  // namespace quen
