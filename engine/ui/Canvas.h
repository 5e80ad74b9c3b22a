// The root of a screen's controls. Its children are laid out in a reference resolution and
// scaled to the real screen by matching its width or height (or a blend).
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace eng {

class Canvas : public Component {
public:
    Vec2 referenceResolution{540.0f, 960.0f};
    float matchWidthOrHeight = 0.5f;  // 0 matches width, 1 height
    // Instead of matching: the largest scale at which the whole reference still fits, so the
    // canvas is never smaller than the reference in either direction (a layout made for it
    // never overlaps itself, whatever the window's shape).
    bool expand = false;
    int sortingOrder = 0;             // higher canvases draw on top and take touches first

    // Set by the layout each frame: canvas units to pixels, and the canvas size in units.
    float scaleFactor = 1;
    Vec2 size{540.0f, 960.0f};
};

}  // namespace eng
