#pragma once
// Where a form shown at the pointer comes up: there, pulled back inside the application
// window. The date tool comes up so, and dialog boxes are pulled back so when the
// application window shrinks. And how much of any window stays within reach.
#include "host/core/Geometry.h"

namespace quen {

// How far inside the application window's right or bottom edge a pulled-back tool ends.
inline constexpr int kEdgeInsetTwips = 60;

// The top-left corner for a form of w x h twips at the pointer: the pointer itself, except
// that a form reaching past the window's bottom (or right) edge is moved up (or left) to end
// kEdgeInsetTwips inside it. Each edge is tested on its own, and a form that ends exactly on
// the edge stays.
Point placeAtPointer(const Rect& applicationWindow, Point pointer, int w, int h);

// How much of a window's width stays right of the application window's left edge, so that
// its title bar can still be taken hold of.
inline constexpr int kReachableTwips = 600;

// The top-left corner nearest to window's own that keeps it within reach: its top edge (where
// a title bar is held) not above the application window, and at least kReachableTwips of its
// width (all of a narrower one) right of its left edge. Past the right and bottom edges the
// workspace scrolls, so a window there is within reach and keeps its place.
Point keepWithinReach(const Rect& applicationWindow, const Rect& window);

}  // namespace quen
