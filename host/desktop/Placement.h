#pragma once
// Where a form shown at the pointer comes up: there, pulled back inside the application
// window. The date and list tools come up so, and dialog boxes are pulled back so when the
// application window shrinks.
#include "host/core/Geometry.h"

namespace quen {

// How far inside the application window's right or bottom edge a pulled-back tool ends.
inline constexpr int kEdgeInsetTwips = 60;

// The top-left corner for a form of w x h twips at the pointer: the pointer itself, except
// that a form reaching past the window's bottom (or right) edge is moved up (or left) to end
// kEdgeInsetTwips inside it. Each edge is tested on its own, and a form that ends exactly on
// the edge stays.
Point placeAtPointer(const Rect& applicationWindow, Point pointer, int w, int h);

}  // namespace quen
