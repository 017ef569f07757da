#pragma once
// Where the date tool comes up: at the pointer, pulled back inside the application window.
#include "host/core/Geometry.h"

namespace quen::almuth {

// How far inside the application window's right or bottom edge a pulled-back tool ends.
inline constexpr int kEdgeInsetTwips = 60;

// The top-left corner for a form of w x h twips at the pointer: the pointer itself, except
// that a form reaching past the window's bottom (or right) edge is moved up (or left) to end
// kEdgeInsetTwips inside it. Each edge is tested on its own, and a form that ends exactly on
// the edge stays.
Point placeAtPointer(const Rect& applicationWindow, Point pointer, int w, int h);

}  // namespace quen::almuth
