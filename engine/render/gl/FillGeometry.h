// The part of a UI picture its fill leaves showing, as triangles in the picture's unit
// square (0,0 bottom-left, 1,1 top-right): Horizontal keeps a strip from the left,
// Vertical from the bottom, Radial360 a pie from twelve o'clock going clockwise.
#pragma once
#include <vector>

#include "engine/core/Math.h"
#include "engine/ui/Widgets.h"

namespace eng::gl {

// Three points per triangle; empty when nothing shows.
std::vector<Vec2> FillTriangles(FillMethod method, float amount);
// The same into out (cleared first), which keeps its capacity from picture to picture.
void FillTriangles(FillMethod method, float amount, std::vector<Vec2>& out);

}  // namespace eng::gl
