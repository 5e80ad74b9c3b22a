// A picture from the procedural sprite atlas on a quad in the object's local x-y plane
// (one unit square, scaled by the transform), tinted by its colour. Transparent sprites are
// sorted along the scene's sort axis before they are drawn.
#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace eng {

class SpriteRenderer : public Component {
public:
    std::string sprite;  // name of a picture a game registered; empty draws a plain quad
    Color color{};
    Vec2 size{1.0f, 1.0f};
    int sortingOrder = 0;  // higher draws later among sprites at equal sort distance
    // The part of the quad drawn, with the same part of its picture: x0, y0, x1, y1 as
    // fractions of the quad from its lower left corner. A strip of a large picture drawn on
    // its own changes only the pixels of the strip.
    Vec4 part{0.0f, 0.0f, 1.0f, 1.0f};
};

}  // namespace eng
